/*
 * Regrouping builds a complete new group list beside the old one in a single pass, using a hash to
 * find each measurement's target group. The folder is written to only after that pass, so an early
 * return for lack of room has nothing to roll back. Source groups without measurements leave no
 * trace, and a folder with none at all ends with no groups but still takes the new key.
 */
#include "model/Regroup.h"

#include "model/FolderTable.h"
#include "model/GroupMatching.h"

#include <QHash>

namespace {
// What MatchingGroupIndex compares, as one hash key: a survey regrouped into thousands of
// groups would otherwise compare every log with every group made so far.
QString MatchKey(const MeasurementGroup& source, const QString& name) {
    // The name comes last, after three numbers, so a slash inside it cannot make two keys collide.
    // Logs named Ann from modes 1 and 2, both with integration 0 and units 0, give "1/0/0/Ann" and
    // "2/0/0/Ann" and stay in separate groups.
    return QStringLiteral("%1/%2/%3/").arg(source.iMode).arg(source.iIntegration).arg(source.iUnits) + name;
}
} // namespace

RegroupResult RegroupMeasurements(Folder& folder, const QString& groupBy) {
    if (folder.sGroupBy == groupBy)
        return RegroupResult::AlreadyGrouped;

    Collection<MeasurementGroup> regrouped;
    QHash<QString, int16_t> firstGroupOf; // match key -> position in regrouped
    for (const MeasurementGroup& source : folder.aGroups) {
        for (const Measurement& m : source.aMeasurements) {
            const QString name = GroupKeyValue(m, groupBy);
            const QString key = MatchKey(source, name);
            auto it = firstGroupOf.constFind(key);
            int16_t target = it == firstGroupOf.cend() ? int16_t(-1) : *it;
            if (target < 0) {
                if (!regrouped.hasRoomFor(1))
                    return RegroupResult::TooManyGroups;
                MeasurementGroup group;
                group.iMode = source.iMode;
                group.iIntegration = source.iIntegration;
                group.iUnits = source.iUnits;
                group.sName = name;
                group.iGroupNo = static_cast<int16_t>(regrouped.count() + 1);
                target = regrouped.append(std::move(group));
                firstGroupOf.insert(key, target);
            }
            if (!regrouped.at(target).aMeasurements.hasRoomFor(1))
                return RegroupResult::TooManyMeasurements;
            AppendMeasurement(regrouped.at(target), m);
        }
    }
    // The loop above reads from the old groups, so they must stay in place until it has ended.
    folder.aGroups = std::move(regrouped);
    folder.sGroupBy = groupBy;
    for (MeasurementGroup& group : folder.aGroups)
        SortGroupByTime(group);
    folder.bSaved = false;
    return RegroupResult::Regrouped;
}

QString RegroupRefusalMessage(RegroupResult result) {
    switch (result) {
    case RegroupResult::TooManyGroups:
        return TooManyGroupsMessage();
    case RegroupResult::TooManyMeasurements:
        return TooManyMeasurementsMessage();
    default:
        return {};
    }
}
