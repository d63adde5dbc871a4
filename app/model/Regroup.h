#pragma once
// Regrouping a folder's measurements by another key ("Group Folder By"), shared by the
// tree's menu and tremora-cli so that both give the very same groups.

#include "model/Records.h"

#include <QString>

enum class RegroupResult {
    Regrouped,      // the folder has the new groups, is sorted and marked changed
    AlreadyGrouped, // the folder already had that key: nothing to do
    TooManyGroups,  // the new key would need more than 32767 groups: folder unchanged
    TooManyMeasurements, // one new group would hold more than 32767 logs: folder unchanged
};

// Builds the folder's new group list: every measurement, in group order, goes to the first
// new group with its source group's mode, integration and units whose name is its value
// for the key (MatchingGroupIndex), or to a new group named so. Then replaces the groups
// and the key, sorts every group by time and clears bSaved. Locations, snapshots and every
// other field stay. The tree is the caller's.
RegroupResult RegroupMeasurements(Folder& folder, const QString& groupBy);

// The message for a refused regrouping; empty for the other results.
QString RegroupRefusalMessage(RegroupResult result);
