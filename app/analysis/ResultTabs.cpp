/*
 * Decides which result tabs apply to a measurement and makes the text that copying a tab yields.
 * The ResultTab number is the key throughout: it indexes the captions, the visibility flags and
 * the choice of text. Both main functions check the measurement index first and leave the
 * formatting to the table modules. TabClipboardText does not consult the visibility, so a hidden
 * tab can still be asked for.
 */
#include "analysis/ResultTabs.h"

#include "analysis/CumulativeTable.h"
#include "core/FieldCatalogue.h"
#include "analysis/FieldValue.h"
#include "analysis/HistoryCharts.h"
#include "analysis/MachineAlarms.h"
#include "analysis/ResultsTable.h"
#include "core/Preferences.h"
#include "instruments/ModelCatalogue.h"

namespace {
// The order must follow ResultTab. A tab added there without a caption here still compiles, but
// leaves a null pointer.
const char* const kCaptions[ResultTabCount] = {"Calculator",      "VDV Calculator", "Cumulative Data", "History (Table)",
                                               "History (Graph)", "Trend Analysis", "Alarms"};
}

QString ResultTabCaption(int tab) {
    return tab >= 0 && tab < ResultTabCount ? QString::fromLatin1(kCaptions[tab]) : QString();
}

int ResultTabOfCaption(const QString& caption) {
    for (int t = 0; t < ResultTabCount; ++t)
        if (caption == QLatin1String(kCaptions[t]))
            return t;
    return -1;
}

std::array<bool, ResultTabCount> VisibleResultTabs(const Folder& folder, const MeasurementGroup& g, int measurement) {
    std::array<bool, ResultTabCount> v{};
    // All flags are still false at this point, so an invalid index shows no tabs, not even the
    // Calculator.
    if (!g.aMeasurements.valid(measurement))
        return v;
    const Measurement& m = g.aMeasurements.at(measurement);
    v[TabCalculator] = true;
    v[TabVdvCalculator] = VdvTabVisible(g);
    // The same folder test as SummaryKeptForFolder, negated.
    v[TabCumulativeData] = !folder.sFileName.contains(QLatin1String("cd3"), Qt::CaseInsensitive) &&
                           !folder.sName.contains(QLatin1String("RM4410"), Qt::CaseInsensitive);
    v[TabHistoryTable] = v[TabHistoryGraph] = m.lHistoryBytes > 0;
    v[TabTrendAnalysis] = g.iMeasurementCount() > 1 && (g.iMode == ModeHAV || g.iMode == ModeSingle);
    v[TabAlarms] = IsSingleAxisModel(m.sInstrument) &&
                   (m.sApplication == QLatin1String("Bearing") || m.sApplication == QLatin1String("Machine") ||
                    m.sApplication == QLatin1String("Pump"));
    return v;
}

std::optional<QString> TabClipboardText(MeasurementGroup& g, int tab, int measurement, int param,
                                        const QLocale& locale, QStringList* errorHeaders) {
    // An empty text means there is nothing to copy, while nullopt means the tab has no text form;
    // callers must keep the two apart.
    if (!g.aMeasurements.valid(measurement))
        return QString();
    Measurement& m = g.aMeasurements.at(measurement);
    const int set = FieldSetOfMode(g.iMode);
    switch (tab) {
    case TabCalculator:
    case TabVdvCalculator: {
        // The VDV tab has a field set of its own, whatever the group's mode. Both calculator tabs
        // copy the whole group, so the measurement index only has to be valid.
        const int s = tab == TabVdvCalculator ? SetVDV : set;
        return GroupTableClipboardText(g, s, gPrefs.gFieldIds[static_cast<size_t>(s)][OutputClipboard], locale,
                                       errorHeaders);
    }
    case TabCumulativeData:
        return CumulativeClipboardText(BuildCumulativeTable(m, set, GroupDisplayUnits(g), locale));
    case TabAlarms: {
        const AlarmKind kind = AlarmKindOf(m);
        return kind == AlarmNone ? QString() : AlarmClipboardText(MachineAlarmTable(kind, AlarmValue(m)));
    }
    case TabHistoryTable:
        return TimeHistoryClipboardText(m, g.iMode, param, locale);
    default:
        return std::nullopt;
    }
}
