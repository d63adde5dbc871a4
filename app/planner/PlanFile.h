#pragma once
// Plans saved as small JSON files (".tremora-plan"): the mode and the tasks. Opening
// checks everything before it hands a plan over, so a file that is not a plan, is damaged
// or comes from a newer program changes nothing; saving never destroys the old file.

#include "planner/ExposurePlan.h"

#include <QByteArray>
#include <QString>

inline const QString kPlanSuffix = QStringLiteral(".tremora-plan");

QByteArray PlanToJson(const ExposurePlan& plan);
// The plan in the bytes; false (plan untouched) with the reason why not.
bool PlanFromJson(const QByteArray& bytes, ExposurePlan& plan, QString& reason);

// Reads a plan file; false (plan untouched) with the message to show.
bool ReadPlanFile(const QString& path, ExposurePlan& plan, QString& message);
// Writes it through the safe save; false with the message to show.
bool WritePlanFile(const QString& path, const ExposurePlan& plan, QString& message);
