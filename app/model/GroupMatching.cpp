/*
 * Translates grouping keys into menu positions and measurement values, and finds the group that
 * takes a measurement. GroupByKeyOf accepts any letter case and returns the spelling of
 * kGroupByKeys; the other functions compare exactly, so text from outside has to pass through it
 * first.
 */
#include "model/GroupMatching.h"

#include "core/Format.h"

int GroupByMenuIndex(const QString& groupBy) {
    for (size_t i = 0; i < kGroupByKeys.size(); ++i)
        if (kGroupByKeys[i] == groupBy)
            return static_cast<int>(i);
    return -1;
}

QString GroupByKeyOf(const QString& given) {
    for (const QString& key : kGroupByKeys)
        if (key.compare(given, Qt::CaseInsensitive) == 0)
            return key;
    return {};
}

QString GroupByRefusal(const QString& given) {
    return QStringLiteral("Error. --group-by takes Date, Location, Tool, Record or Employee, not \"%1\"").arg(given);
}

QString GroupKeyValue(const Measurement& m, const QString& groupBy) {
    if (groupBy == QLatin1String("Employee"))
        return m.sEmployee;
    if (groupBy == QLatin1String("Location"))
        return m.sLocation;
    if (groupBy == QLatin1String("Record"))
        return m.sRecord;
    if (groupBy == QLatin1String("Tool"))
        return m.sTool;
    if (groupBy == QLatin1String("Date"))
        return FormatShortDate(m.iStartDay, m.iStartMonth, m.iStartYear);
    return {};
}

int16_t MatchingGroupIndex(const Collection<MeasurementGroup>& groups, const QString& groupBy,
                           const MeasurementGroup& source, const Measurement& m) {
    const QString value = GroupKeyValue(m, groupBy);
    for (int g = 1; g <= groups.count(); ++g) {
        const MeasurementGroup& candidate = groups.at(g);
        // Integration, units and mode must all agree before the name counts: a group with the
        // right name but other units is passed over and the search goes on.
        if (candidate.iIntegration != source.iIntegration || candidate.iUnits != source.iUnits ||
            candidate.iMode != source.iMode)
            continue;
        if (candidate.sName == value)
            return static_cast<int16_t>(g);
    }
    return -1;
}
