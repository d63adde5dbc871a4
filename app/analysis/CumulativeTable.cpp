/*
 * Lays out one measurement's stored parameters as rows of ready-made text and flattens such a
 * table for the clipboard. Values pass through FormatValue, so they follow the same unit
 * conversion as other displayed quantities. The set fixes the number of axis columns, and each row
 * is built to match it.
 */
#include "analysis/CumulativeTable.h"

#include "analysis/Calculations.h"
#include "analysis/FieldValue.h"
#include "analysis/RangeTables.h"
#include "core/FieldCatalogue.h"
#include "core/Identity.h"
#include "instruments/ModelCatalogue.h"

CumulativeTable BuildCumulativeTable(const Measurement& m, int set, int units, const QLocale& locale) {
    CumulativeTable t;
    const int axes = set == SetSingleAxis ? 1 : 3;
    t.headers << QStringLiteral("Parameter");
    t.widths << 2500;
    static const char* const kAxis[3] = {"X", "Y", "Z"};
    for (int a = 0; a < axes; ++a) {
        t.headers << QString::fromLatin1(kAxis[a]);
        t.widths << 1500;
    }
    const int i = m.iIntegration;
    const auto values = [&](const QString& name, const std::array<double, 3>& v) {
        QStringList row{name};
        for (int a = 0; a < axes; ++a)
            row << FormatValue(v[static_cast<size_t>(a)], 2, i, units, m.sInstrument, locale);
        t.rows << row;
    };
    QStringList filter{QStringLiteral("Filter")};
    for (int a = 0; a < axes; ++a)
        filter << WeightingName(m.aiWeighting[static_cast<size_t>(a)]);
    t.rows << filter;
    values(HistoryParamName(0, i), m.adAxisOriginal);
    values(HistoryParamName(1, i), m.adSecondB);
    values(PeakParameterName(i, m), m.adSecondA);
    // The crest value is a single number shown without unit conversion. Blank cells pad the row to
    // the header's width when three axes are shown.
    if (IsSingleAxisModel(m.sInstrument)) {
        QStringList crest{HistoryParamName(3, i), locale.toString(m.dExtra, 'f', 2)};
        while (crest.size() < axes + 1)
            crest << QString();
        t.rows << crest;
    }
    return t;
}

QString CumulativeClipboardText(const CumulativeTable& t) {
    const QString tab = QStringLiteral("\t"), crlf = QStringLiteral("\r\n");
    QString out;
    for (const QString& h : t.headers)
        out += h + tab;
    out += crlf;
    for (const QStringList& row : t.rows) {
        // Counting by headers rather than by the row's own cells gives every line the same number
        // of TABs, even for a short row.
        for (int c = 0; c < t.headers.size(); ++c)
            out += (c < row.size() ? row[c] : QString()) + tab;
        out += crlf;
    }
    return out;
}
