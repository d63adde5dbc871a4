/*
 * Reads the texts of the results grid back into typed cells and names the unit of each column. A
 * header gives a FieldKind through the table in Kinds, and FieldCell sends the text to the reader
 * for that kind. The readers are strict: a text that does not match as a whole becomes a text cell
 * with its characters unchanged, so no value is lost or half read. The unit functions work from
 * the header too, so a renamed field must be changed in both places.
 */
#include "export/FieldCells.h"

#include "analysis/RangeTables.h"
#include "core/FieldCatalogue.h"
#include "core/Format.h"
#include "model/FolderTable.h"

#include <QHash>

namespace {
// Headers are matched exactly, case and spaces included; one that is not listed here is exported
// as text. The table is built on the first call and shared afterwards.
const QHash<QString, FieldKind>& Kinds() {
    static const QHash<QString, FieldKind> kinds = {
        {QStringLiteral("No"), FieldKind::Number},
        {QStringLiteral("X"), FieldKind::Number},
        {QStringLiteral("Y"), FieldKind::Number},
        {QStringLiteral("Z"), FieldKind::Number},
        {QStringLiteral("X (vdv)"), FieldKind::Number},
        {QStringLiteral("Y (vdv)"), FieldKind::Number},
        {QStringLiteral("Z (vdv)"), FieldKind::Number},
        {QStringLiteral("Dominant"), FieldKind::Number},
        {QStringLiteral("Vector Sum"), FieldKind::Number},
        {QStringLiteral("Ai(8)"), FieldKind::Number},
        {QStringLiteral("Shift VDV"), FieldKind::Number},
        {QStringLiteral("Exposure Points"), FieldKind::Number},
        {QStringLiteral("Points [15m]"), FieldKind::Number},
        {QStringLiteral("Points [1h]"), FieldKind::Number},
        {QStringLiteral("Time"), FieldKind::Clock},
        {QStringLiteral("Date"), FieldKind::Date},
        {QStringLiteral("Duration"), FieldKind::Duration},
        {QStringLiteral("Exp"), FieldKind::Duration},
        {QStringLiteral("Max Dur(AV)(rms)"), FieldKind::Duration},
        {QStringLiteral("Max Dur(LV)(rms)"), FieldKind::Duration},
        {QStringLiteral("Max Dur(AV)(vdv)"), FieldKind::Duration},
        {QStringLiteral("Max Dur(LV)(vdv)"), FieldKind::Duration},
    };
    return kinds;
}

// Whole numbers separated by sep, each of digits only; at most 'parts' of them.
bool ReadParts(const QString& text, QChar sep, int minParts, int maxParts, int* out, int* count) {
    // The array out needs room for maxParts numbers. It may be partly filled when the result is
    // false, and count is set only on success.
    const QStringList parts = text.split(sep);
    if (parts.size() < minParts || parts.size() > maxParts)
        return false;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        // Nine digits at most keep toInt within range: 999999999 still fits an int.
        if (p.isEmpty() || p.size() > 9)
            return false;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        out[i] = p.toInt();
    }
    *count = static_cast<int>(parts.size());
    return true;
}

// Two parts are hours and minutes, a third adds seconds and makes the cell show them. "1:30" is
// 5400 s; "25:00" is 90000 s as a span but stays text as a clock time, where hours end at 23. With
// two parts v[2] is still 0 and passes the check.
ExportCell ClockCell(const QString& text, bool span) {
    int v[3] = {0, 0, 0}, n = 0;
    if (!ReadParts(text, QLatin1Char(':'), 2, 3, v, &n) || v[1] > 59 || v[2] > 59 || (!span && v[0] > 23))
        return ExportCell::Text(text);
    const int64_t seconds = int64_t(v[0]) * 3600 + v[1] * 60 + v[2];
    return span ? ExportCell::Span(seconds, n == 3) : ExportCell::TimeOfDay(seconds, n == 3);
}

ExportCell DateCell(const QString& text) {
    int v[3] = {0, 0, 0}, n = 0;
    // Lists over the archive print dates year first (2026-03-07).
    if (text.size() == 10 && ReadParts(text, QLatin1Char('-'), 3, 3, v, &n)) {
        const ExportCell c = ExportCell::Date(v[0], v[1], v[2]);
        // ExportCell::Date gives an Empty cell for an impossible date, and the text is then kept
        // instead of a blank.
        return c.kind == CellKind::Date ? c : ExportCell::Text(text);
    }
    if (!ReadParts(text, QLatin1Char('/'), 3, 3, v, &n))
        return ExportCell::Text(text);
    // With slashes the order is day, month, year. The length of the year's text decides, not its
    // value: "07/03/26" sends 26 through TreeYear, while "07/03/2026" is used as written.
    const QString year = text.section(QLatin1Char('/'), 2);
    const ExportCell c = ExportCell::Date(year.size() <= 2 ? TreeYear(v[2]) : v[2], v[1], v[0]);
    return c.kind == CellKind::Date ? c : ExportCell::Text(text);
}
} // namespace

FieldKind FieldKindOf(const QString& header) {
    return Kinds().value(header, FieldKind::Text);
}

// Accepts an optional minus, digits, and a point only with digits after it, so "12.", ".5", "+3"
// and "1e5" are refused. "-12.50" gives -12.5 with 2 decimals, which keeps the trailing zero on
// show. On false, decimals may already have been changed.
bool ReadShownNumber(const QString& text, double& value, int& decimals) {
    const qsizetype n = text.size();
    qsizetype i = (n > 0 && text[0] == QLatin1Char('-')) ? 1 : 0;
    const qsizetype digits = i;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps to 0-9.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i == digits)
        return false;
    decimals = 0;
    if (i < n && text[i] == QLatin1Char('.')) {
        const qsizetype point = ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
        decimals = static_cast<int>(i - point);
        if (decimals == 0)
            return false;
    }
    if (i != n)
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

ExportCell FieldCell(FieldKind kind, const QString& text) {
    // A blank text becomes an empty cell rather than a text cell of spaces.
    if (text.trimmed().isEmpty())
        return {};
    switch (kind) {
    case FieldKind::Number: {
        double v = 0;
        int decimals = 0;
        return ReadShownNumber(text, v, decimals) ? ExportCell::Number(v, decimals) : ExportCell::Text(text);
    }
    case FieldKind::Clock:
        return ClockCell(text, false);
    case FieldKind::Duration:
        return ClockCell(text, true);
    case FieldKind::Date:
        return DateCell(text);
    case FieldKind::Text:
        break;
    }
    return ExportCell::Text(text);
}

QString VdvUnitLabel(int units) {
    static const char* const labels[] = {"ms-1.75", "fts-1.75", "gs0.25", "dB", "dB"};
    // A unit outside the table gives no label, and ExportColumn::heading then leaves out the
    // brackets.
    return units >= 0 && units < 5 ? QString::fromLatin1(labels[units]) : QString();
}

QString FieldUnit(const QString& header, int set, int units, int integration) {
    if (header == QLatin1String("X") || header == QLatin1String("Y") || header == QLatin1String("Z"))
        return UnitLabel(units, integration);
    // The same header carries a dose value in the VDV set and an ordinary value in the others, so
    // the set decides the unit.
    if (header == QLatin1String("Dominant"))
        return set == SetVDV ? VdvUnitLabel(units) : UnitLabel(units, integration);
    if (header == QLatin1String("Vector Sum") || header == QLatin1String("Ai(8)"))
        return UnitLabel(units, 2);
    // The length picks out "X (vdv)", "Y (vdv)" and "Z (vdv)". "Max Dur(AV)(vdv)" has the same
    // ending but is a duration and gets no unit.
    if (header.endsWith(QLatin1String("(vdv)")) && header.size() == 7)
        return VdvUnitLabel(units);
    if (header == QLatin1String("Shift VDV"))
        return VdvUnitLabel(units);
    return {};
}

QLocale ExportLocale() {
    return DisplayNumberLocale(QLocale::c());
}

// 1050 twips make 10 characters. Zero or less gives 0, which ExportColumn takes as the width of
// the heading.
double WidthOfTwips(int twips) {
    return twips > 0 ? twips / 105.0 : 0;
}
