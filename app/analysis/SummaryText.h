#pragma once
// The log information under the result tabs (rtfSummary): the text with TABs and CR LF,
// and where its heading and rule sit so the box can format them.

#include "model/Records.h"

#include <QString>
#include <optional>

// Folders of the older survey instrument keep whatever the box shows.
bool SummaryKeptForFolder(const Folder& folder);

// The 21-character mode text: the long mode name, or "Single-" and the application for
// the serial meter families' single-axis logs.
QString SummaryModeText(int mode, const Measurement& m);
// sCalDue as "dd/mm/yy", or unchanged when it is not a date.
QString CalibrationDueText(const QString& calDue);

// The summary of measurement index of group g in folder: nullopt when the box is left as
// it is; an empty text when the index is outside the group.
std::optional<QString> SummaryText(const Folder& folder, const MeasurementGroup& g, int measurementIndex);

// Formatting: characters 2 to 21 (the heading) bold, two points larger; the rule blue;
// tab stops at these twips.
constexpr int kSummaryHeadingStart = 1; // 0-based
constexpr int kSummaryHeadingLength = 20;
constexpr int kSummaryRuleLength = 83;
constexpr int kSummaryTabStops[4] = {500, 3500, 6500, 9500};
