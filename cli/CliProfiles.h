#pragma once
// The --profile option of the commands that judge (exposure, surveillance, tools, plan): the
// criteria profiles it names, from the shipped ones and the user's folder.

#include "profiles/CriteriaProfile.h"

#include <QList>
#include <QString>

// The profiles of "NAME[,NAME...]" (oneOnly: a single name). False after a message on stderr
// naming an unknown one (a usage error); the user's files left out are noted on stderr.
bool ProfilesOfOption(const QString& value, bool oneOnly, QList<CriteriaProfile>& out);
