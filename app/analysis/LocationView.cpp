/*
 * Presents a survey location's readings as a table, clipboard text or a chart, and handles the
 * deletion of an empty location. Table and clipboard share the same cell texts and leave out
 * deleted readings but list excluded ones, while the chart drops both. Deletion only marks the
 * record and updates the tree, so positions in the folder stay as they were.
 */
#include "analysis/LocationView.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "model/CommandState.h"
#include "model/NodeKeys.h"
#include "model/TreeControl.h"

#include <QLocale>

namespace {
// Only the exact text "D" counts as deleted and only "N" as excluded; an empty or different mark
// leaves the reading in use.
bool Deleted(const LocationReading& r) { return r.sDeleted == QLatin1String("D"); }
bool Excluded(const LocationReading& r) { return r.sInclude == QLatin1String("N"); }

QString DateText(const LocationReading& r) { return FormatShortDate(r.iDay, r.iMonth, r.iYear); }
QString TimeText(const LocationReading& r) { return FormatClock(r.lHour, r.lMinute, 0, false); }
} // namespace

QStringList LocationReadingCells(const LocationReading& r) {
    QLocale locale;
    // Without this option a locale with digit grouping would write 1234.5 as "1,234.50" instead of
    // "1234.50".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return {QString::number(r.iNo),
            DateText(r),
            TimeText(r),
            locale.toString(double(r.sngValue), 'f', 2) + QStringLiteral("um"),
            r.sDetector,
            r.sFilter,
            r.sQuantity,
            Excluded(r) ? QStringLiteral("No") : QStringLiteral("Yes")};
}

LocationTable BuildLocationTable(const SurveyLocation& loc) {
    LocationTable t;
    t.headers = {QStringLiteral("No"),       QStringLiteral("Date"),   QStringLiteral("Time"),
                 QStringLiteral("Value"),    QStringLiteral("Detector"), QStringLiteral("Filter"),
                 QStringLiteral("Type"),     QStringLiteral("Include")};
    // Headers, alignment codes and widths each hold eight entries in the order of
    // LocationReadingCells; a change to one needs the same change in the others.
    t.alignments = QStringLiteral("<<<>^^^^");
    t.widths = {500, 1000, 1000, 1500, 1500, 1500, 1500, 1000};
    for (const LocationReading& r : loc.aReadings)
        if (!Deleted(r))
            t.rows << LocationReadingCells(r);
    return t;
}

QString LocationClipboardText(const SurveyLocation& loc) {
    const QString tab = QStringLiteral("\t"), crlf = QStringLiteral("\r\n");
    QString out = loc.sName + crlf;
    // These headings differ from the table's in two places, "Unit" and "Inc", although the cells
    // below are the same. The second line break leaves an empty line before the readings.
    out += QStringList{QStringLiteral("No"), QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Unit"),
                       QStringLiteral("Detector"), QStringLiteral("Filter"), QStringLiteral("Type"),
                       QStringLiteral("Inc")}
               .join(tab) +
           crlf + crlf;
    for (const LocationReading& r : loc.aReadings)
        if (!Deleted(r))
            out += LocationReadingCells(r).join(tab) + crlf;
    return out;
}

ChartData LocationChart(const SurveyLocation& loc, bool use3D, int lineWidth) {
    ChartData c;
    c.kind = ChartData::Lines;
    c.use3D = use3D;
    c.title = loc.sName;
    c.legend = true;
    c.series << ChartSeries{loc.sName, {}, 0, lineWidth};
    for (const LocationReading& r : loc.aReadings) {
        if (Deleted(r) || Excluded(r))
            continue;
        c.categories << DateText(r) + QLatin1Char(' ') + TimeText(r);
        // The stored value is plotted without the two-decimal rounding of the table cells.
        // Category and value are added together, so both lists stay equally long.
        c.series[0].values << r.sngValue;
    }
    c.labelEvery = c.tickEvery = LocationLabelInterval(loc.iReadingCount());
    c.xGrid = false;
    // aReadings counts from 1, so an empty location must not reach at(1). Axis title and footnote
    // describe the first stored reading and stand for the whole chart; any quantity other than
    // "ACC" gets the velocity title.
    if (loc.iReadingCount() > 0) {
        const LocationReading& first = loc.aReadings.at(1);
        c.yTitle = first.sQuantity == QLatin1String("ACC") ? QStringLiteral("Acceleration / ms-2")
                                                             : QStringLiteral("Velocity / mms-1");
        c.footnote = QStringLiteral("Type: ") + first.sQuantity + QStringLiteral("    Detector: ") + first.sDetector +
                     QStringLiteral("    Filter: ") + first.sFilter + QLatin1Char('\n') + loc.sNote;
    }
    return c;
}

bool ConfirmLocationChart(const SurveyLocation& loc, bool use3D, Prompter& prompts) {
    // Exactly 200 readings still draw without a question, as does any flat chart.
    if (!use3D || loc.iReadingCount() <= 200)
        return true;
    return prompts.message(QStringLiteral("Drawing a 3D chart of this data may take a considerable amount of time and "
                                          "may cause your computer to hang.\nDo you wish to continue?"),
                           Prompter::Buttons::YesNo, Prompter::Icon::Question) == Prompter::Answer::Yes;
}

// Does not look at the readings itself, so the caller must have found the location empty. An
// invalid index returns false before anything is asked, and any answer but Yes changes nothing.
bool OfferEmptyLocationDeletion(Folder& folder, int locationIndex, TreeControl* tree, Prompter& prompts) {
    if (!folder.aLocations.valid(locationIndex))
        return false;
    if (prompts.message(QString::fromLatin1(kEmptyLocationQuestion), Prompter::Buttons::YesNo,
                        Prompter::Icon::Question) != Prompter::Answer::Yes)
        return false;
    if (tree) {
        const QString key = NodeKeys::Location(folder.iNodeNo, locationIndex);
        // The parent's key has to be fetched while the node still exists, as it decides afterwards
        // whether the parent has become childless and goes too.
        const QString parent = tree->parentKey(key);
        tree->remove(key);
        if (!parent.isEmpty() && tree->childCount(parent) == 0)
            tree->remove(parent);
    }
    // The record stays in aLocations, so later locations keep their index and with it the node
    // keys built from that index.
    folder.aLocations.at(locationIndex).sDeleted = QStringLiteral("D");
    SetFolderSaved(folder, false);
    return true;
}
