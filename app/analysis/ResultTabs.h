#pragma once
// Which result tabs a group shows and what copying a tab puts on the clipboard, without
// widgets: the results view and the command-line tool share them.

#include "model/Records.h"

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

enum ResultTab : int {
    TabCalculator = 0,
    TabVdvCalculator,
    TabCumulativeData,
    TabHistoryTable,
    TabHistoryGraph,
    TabTrendAnalysis,
    TabAlarms,
    ResultTabCount
};

// The tab captions, "Calculator" .. "Alarms".
QString ResultTabCaption(int tab);
// The tab of a caption, or -1.
int ResultTabOfCaption(const QString& caption);

// Visibility of each tab for measurement index (1-based) of group g in folder.
std::array<bool, ResultTabCount> VisibleResultTabs(const Folder& folder, const MeasurementGroup& g, int measurement);

// The clipboard text of a tab ("Calculator", "VDV Calculator", "Cumulative Data",
// "Alarms", "History (Table)") for a measurement and history parameter choice; nullopt
// for the chart tabs, whose copy is a picture with the chart data. errorHeaders receives
// the headers of fields that failed.
std::optional<QString> TabClipboardText(MeasurementGroup& g, int tab, int measurement, int param,
                                        const QLocale& locale = QLocale(), QStringList* errorHeaders = nullptr);
