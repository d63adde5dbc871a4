#pragma once
// What the commands over the exposure archive share: the program's preferences (criteria,
// archive address) and the archive of --archive, or of the preferences.

#include <QDate>
#include <QString>
#include <optional>

#include "archive/Archive.h"

// Reads the preferences into gPrefs and opens the archive: given (from --archive) when
// set, else the preferences' "ArchiveUrl", else the default file. Only adding may create
// it (access). False with a message on stderr.
bool OpenCliArchive(const std::optional<QString>& given, Archive& archive,
                    Archive::Access access = Archive::Access::MustExist);

// A YYYY-MM-DD option value; false with a message on stderr when it is not a date.
bool ParseCliDate(const QString& text, const char* name, std::optional<QDate>& out);
// False with a message on stderr when --from is later than --to (a usage error).
bool CliPeriodInOrder(const std::optional<QDate>& from, const std::optional<QDate>& to);
