/*
 * Turns octave snapshots into bar-chart descriptions with footnote texts; drawing is left to
 * whoever receives the ChartData. One snapshot gives a single unnamed series, a comparison gives
 * two named ones, current first and remembered second, over the same band labels. CompareSnapshots
 * is the guarded way in: it refuses or asks through the Prompter and then hands over to
 * ComparisonChart, which makes no checks of its own. Apart from the constant label list nothing is
 * kept between calls.
 */
#include "analysis/OctaveCharts.h"

#include "core/Format.h"
#include "core/Prompter.h"

#include <QLocale>

namespace {
QString DateText(const OctaveSnapshot& s) { return FormatShortDate(s.iDay, s.iMonth, s.iYear); }
QString TimeText(const OctaveSnapshot& s) { return FormatClock(s.lHour, s.lMinute, 0, false); }

// There is no range check here, so i must be a valid index of asngBand; the footnote uses 0 to 9,
// in the order of OctaveBandLabels.
QString Band(const OctaveSnapshot& s, int i) { return BandValueText(s.asngBand[static_cast<size_t>(i)]); }

// label, value, filler from the reference text and width.
QString BandCell(const OctaveSnapshot& s, int i, const char* label, const char* reference, int width) {
    // The filler is measured against reference, not against the printed label, so a cell is not
    // always exactly width characters long.
    const QString v = Band(s, i);
    return QString::fromLatin1(label) + v + BandFiller(QString::fromLatin1(reference), v, width);
}

ChartData OctaveBase(bool use3D) {
    ChartData c;
    c.kind = ChartData::Bars;
    c.use3D = use3D;
    c.categories = OctaveBandLabels();
    c.legend = false;
    c.labelEvery = c.tickEvery = 1;
    return c;
}

void SetAxisTitle(ChartData& c, const QString& quantity) {
    c.yTitle = OctaveAxisTitle(quantity);
    // An empty title means a quantity other than ACC or VEL. The flag then makes the view keep the
    // axis title it already shows instead of blanking it.
    c.keepYTitle = c.yTitle.isEmpty();
}

ChartSeries BandSeries(const OctaveSnapshot& s, const QString& name) {
    ChartSeries series;
    series.name = name;
    // Values go in array order, so value i stands over label i of the categories.
    for (float v : s.asngBand)
        series.values << v;
    return series;
}
} // namespace

const QStringList& OctaveBandLabels() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The order must match asngBand.
    static const QStringList labels{QStringLiteral("16Hz"),  QStringLiteral("31Hz"),  QStringLiteral("63Hz"),
                                    QStringLiteral("125Hz"), QStringLiteral("250Hz"), QStringLiteral("500Hz"),
                                    QStringLiteral("1kHz"),  QStringLiteral("2kHz"),  QStringLiteral("4kHz"),
                                    QStringLiteral("8kHz")};
    return labels;
}

QString BandValueText(double v) {
    // The default locale decides the decimal sign. Grouping is dropped because a separator would
    // lengthen the text and eat into the filler: in an English locale 1234.5 stays "1234.5", not
    // "1,234.5".
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v, 'f', 1);
}

QString BandFiller(const QString& reference, const QString& value, int width) {
    // The difference is signed, so a text that is too long gives a negative count and no blanks.
    // With width 13 and a 7-character reference, "85.3" gets 2 blanks, "101.2" gets 1 and "1000.0"
    // none.
    const qsizetype n = width - reference.size() - value.size();
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

QString OctaveAxisTitle(const QString& quantity) {
    if (quantity == QLatin1String("ACC"))
        return QStringLiteral("Acceleration (ms-2)");
    if (quantity == QLatin1String("VEL"))
        return QStringLiteral("Velocity (mms-1)");
    return {};
}

QString SnapshotFootnote(const OctaveSnapshot& s) {
    // The bands form two lines, 16Hz to 250Hz and 500Hz to 8kHz. Padding with blanks lines them up
    // only in a fixed-pitch font.
    QString f = QStringLiteral("Type: ") + s.sQuantity + QLatin1Char('\n') + QStringLiteral("    Filter: ") +
                s.sFilter + QLatin1Char('\n') + QStringLiteral("   Range: ") + s.sRange + QLatin1Char('\n');
    f += BandCell(s, 0, " 16Hz: ", "  16Hz: ", 13);
    f += BandCell(s, 1, " 31Hz: ", " 31Hz: ", 13);
    f += BandCell(s, 2, "63Hz:  ", "63Hz:  ", 13);
    f += BandCell(s, 3, "125Hz: ", "125Hz: ", 13);
    // The last band of the first line takes five fixed blanks and the line break, so no filler is
    // computed for it.
    f += QStringLiteral("250Hz: ") + Band(s, 4) + QStringLiteral("     ") + QLatin1Char('\n');
    f += BandCell(s, 5, "500Hz: ", "500Hz: ", 13);
    // Label and reference differ here: for "85.3" the filler is 12 - 6 - 4 = 2 blanks, and with
    // the 7-character label the cell comes to 13.
    f += BandCell(s, 6, "1kHz:  ", "1kHz: ", 12);
    f += BandCell(s, 7, "2kHz:  ", "2kHz: ", 13);
    f += BandCell(s, 8, "4kHz:  ", "4kHz: ", 13);
    f += QStringLiteral("8kHz:  ") + Band(s, 9) + QLatin1Char('\n');
    // The note is added even when empty; the text then ends with the line break.
    f += QStringLiteral("Recorded on ") + DateText(s) + QStringLiteral(" at ") + TimeText(s) + QLatin1Char('\n') +
         s.sNote;
    return f;
}

ChartData SnapshotChart(const OctaveSnapshot& s, bool use3D) {
    ChartData c = OctaveBase(use3D);
    c.title = s.sName;
    c.series << BandSeries(s, QString());
    SetAxisTitle(c, s.sQuantity);
    c.footnote = SnapshotFootnote(s);
    return c;
}

QString ComparisonFootnote(const OctaveSnapshot& cur, const OctaveSnapshot& rem) {
    QString f = QStringLiteral("Type: ") + cur.sQuantity;
    f += QStringLiteral("   Filter: ") + cur.sFilter;
    // The remembered filter and range appear in brackets only when they differ. The quantity has
    // no such bracket because CompareSnapshots stops pairs with different quantities.
    if (cur.sFilter != rem.sFilter)
        f += QStringLiteral(" (") + rem.sFilter + QLatin1Char(')');
    f += QStringLiteral("   Range: ") + cur.sRange;
    if (cur.sRange != rem.sRange)
        f += QStringLiteral(" (") + rem.sRange + QLatin1Char(')');
    f += QLatin1Char('\n');
    f += QStringLiteral("Recorded on ") + DateText(cur) + QStringLiteral(" at ") + TimeText(cur) +
         QStringLiteral("  (") + DateText(rem) + QStringLiteral(" at ") + TimeText(rem) + QLatin1Char(')');
    f += QLatin1Char('\n') + cur.sNote;
    if (!rem.sNote.isEmpty())
        f += QLatin1Char('\n') + QStringLiteral("(") + rem.sNote + QLatin1Char(')');
    return f;
}

ChartData ComparisonChart(const OctaveSnapshot& cur, const OctaveSnapshot& rem, bool use3D) {
    ChartData c = OctaveBase(use3D);
    c.title = QStringLiteral("Comparison  ") + cur.sName + QStringLiteral(" / (") + rem.sName + QLatin1Char(')');
    c.series << BandSeries(cur, cur.sName) << BandSeries(rem, rem.sName);
    SetAxisTitle(c, cur.sQuantity);
    c.footnote = ComparisonFootnote(cur, rem);
    // The two series are told apart only by their names.
    c.legend = true;
    return c;
}

std::optional<ChartData> CompareSnapshots(const OctaveSnapshot& cur, const OctaveSnapshot& rem, bool use3D,
                                          Prompter& prompts) {
    // The quantity is tested first, so nobody is asked about filters for a pair that is refused
    // anyway. A different range raises no question and shows up only in the footnote.
    if (cur.sQuantity != rem.sQuantity) {
        prompts.message(QString::fromLatin1(kCompareTypeWarning), Prompter::Buttons::OK, Prompter::Icon::Exclamation);
        return std::nullopt;
    }
    // Equal filters skip the prompt through the short circuit; with different filters every answer
    // other than Yes drops the comparison.
    if (cur.sFilter != rem.sFilter &&
        prompts.message(QString::fromLatin1(kCompareFilterQuestion), Prompter::Buttons::YesNo,
                        Prompter::Icon::Question) != Prompter::Answer::Yes)
        return std::nullopt;
    return ComparisonChart(cur, rem, use3D);
}
