#pragma once
// The cumulative parameter table of one measurement ("Cumulative Data" and "Alarms"
// tabs): a header row, then the filter row and one row per stored parameter.

#include "core/Format.h"
#include "model/Records.h"

#include <QLocale>
#include <QStringList>
#include <QVector>

struct CumulativeTable {
    QStringList headers; // "Parameter", "X"[, "Y", "Z"]
    QVector<int> widths; // twips
    QVector<QStringList> rows;
};

// set: the group's field-list set (SingleAxis shows the X column only); units: the
// group's display unit.
CumulativeTable BuildCumulativeTable(const Measurement& m, int set, int units, const QLocale& locale = DisplayNumberLocale());

// Clipboard text of the table: the header line, then one line per row; every cell is
// followed by TAB and every line ends in CR LF.
QString CumulativeClipboardText(const CumulativeTable& t);
