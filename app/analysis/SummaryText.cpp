/*
 * Writes the log information of one measurement as TAB-separated columns on CR LF lines.
 * SummaryText decides first whether to write at all: the folder test precedes the index test, so a
 * kept folder gives nullopt even for an invalid index. The helpers convert the mode and the
 * calibration date, and the range, sensitivity and unit texts come from the label tables. The
 * layout depends on the heading, rule and tab stop constants in the header.
 */
#include "analysis/SummaryText.h"

#include "analysis/RangeTables.h"
#include "core/Format.h"
#include "core/Identity.h"
#include "instruments/ModelCatalogue.h"

#include <QDate>

bool SummaryKeptForFolder(const Folder& folder) {
    return folder.sFileName.contains(QLatin1String("cd3"), Qt::CaseInsensitive) ||
           folder.sName.contains(QLatin1String("RM4410"), Qt::CaseInsensitive);
}

QString SummaryModeText(int mode, const Measurement& m) {
    const QString name = ModeLongName(mode);
    // Only names beginning with "Single" can be replaced by the application; the other long names
    // pass through as they are.
    if (name.startsWith(QLatin1String("Single")) && IsQuivraFamilyMeasurement(m))
        return FixedText(QStringLiteral("Single-") + m.sApplication, 21);
    return name;
}

QString CalibrationDueText(const QString& calDue) {
    // Tried in this order, and the first form that gives a real date wins. Day comes before month,
    // so "3/4/2025" is 3 April.
    static const char* const kForms[] = {"d/M/yyyy", "d/M/yy", "yyyy-M-d", "d-M-yyyy", "d.M.yyyy", "d-M-yy", "d.M.yy"};
    const QString t = calDue.trimmed();
    for (const char* form : kForms) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(form));
        // The remainder drops the century: 2025 gives 25, and so does a two-digit 25 that Qt
        // places in 1925.
        if (d.isValid())
            return FormatShortDate(d.day(), d.month(), d.year() % 100);
    }
    return calDue;
}

std::optional<QString> SummaryText(const Folder& folder, const MeasurementGroup& g, int index) {
    if (SummaryKeptForFolder(folder))
        return std::nullopt;
    if (!g.aMeasurements.valid(index))
        return QString();
    const Measurement& m = g.aMeasurements.at(index);
    const QString t = QStringLiteral("\t"), nl = QStringLiteral("\r\n");
    // The heading constants count from the start of this text, so anything put in front of it
    // would shift the bold part.
    QString s = QStringLiteral("  Log Information: ") + nl + nl;
    // Each line starts with a TAB, which puts the first column on the first tab stop and not at
    // the margin.
    s += t + QStringLiteral("Mode: ") + SummaryModeText(g.iMode, m) + t + QStringLiteral("Record: ") + m.sRecord + t +
         QStringLiteral("Start Time: ") + FormatClock(m.iStartHour, m.iStartMinute, 0, false) + t + nl;
    s += t + QStringLiteral("Range: ") + RangeLabel(m) + t + QStringLiteral("Employee: ") + m.sEmployee + t +
         QStringLiteral("Start Date: ") + FormatShortDate(m.iStartDay, m.iStartMonth, m.iStartYear) + nl;
    s += t + QStringLiteral("Accelerometer: ") + SensitivityName(m.iSensitivity) + t + QStringLiteral("Tool: ") +
         m.sTool + t + QStringLiteral("Log Duration: ") + FormatClock(m.iDurHours, m.iDurMinutes, m.iDurSeconds, true) +
         nl;
    s += t + QStringLiteral("Integration: ") + IntegrationName(m.iIntegration) + t + QStringLiteral("Location: ") +
         m.sLocation + t + QStringLiteral("Units: ") + UnitName(m.iUnits) + nl;
    // The length comes from the shared constant, so the code that colours the rule can rely on it.
    s += t + QString(kSummaryRuleLength, QLatin1Char('_')) + nl + nl;
    s += t + QStringLiteral("Instrument: ") + m.sInstrument + t + QStringLiteral("Factory Calibration Due: ") +
         CalibrationDueText(m.sCalDue) + nl;
    s += t + QStringLiteral("Serial Number: ") + m.sSerialNo + t + QStringLiteral("Firmware Version Number:  ") +
         m.sVersion + nl;
    return s;
}
