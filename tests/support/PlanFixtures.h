#pragma once
// Test helper: a plan written as "2@0:15,6@0:30", the tasks named T1, T2, ...

#include "planner/ExposurePlan.h"

#include <QStringList>

namespace fixture {
inline ExposurePlan Plan(const QString& spec, int mode = ModeHAV) {
    ExposurePlan p;
    p.mode = mode;
    int n = 0;
    for (const QString& t : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = t.split(QLatin1Char('@'));
        p.tasks.append({QStringLiteral("T%1").arg(++n), parts[0].toDouble(), *ParsePlannedTime(parts[1])});
    }
    return p;
}
} // namespace fixture
