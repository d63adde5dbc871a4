#pragma once
// Which group of a folder's group list takes a measurement under a grouping key
// ("Employee", "Location", "Record", "Tool" or "Date").

#include "core/Preferences.h"
#include "model/Records.h"

// Index of a key in kGroupByKeys; -1 for any other text.
int GroupByMenuIndex(const QString& groupBy);
// The grouping key as the menu spells it, whatever the letter case given; empty if none.
QString GroupByKeyOf(const QString& given);
// The command line's message for a text that is no grouping key.
QString GroupByRefusal(const QString& given);

// The measurement's value for a grouping key (for "Date" its start date as dd/mm/yy);
// empty for an unknown key.
QString GroupKeyValue(const Measurement& m, const QString& groupBy);

// The first group (1-based) with the source group's integration, units and mode whose name
// equals, case-sensitively, the measurement's value for the key; -1 when none does.
int16_t MatchingGroupIndex(const Collection<MeasurementGroup>& groups, const QString& groupBy,
                           const MeasurementGroup& source, const Measurement& m);
