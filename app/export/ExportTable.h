#pragma once
// A table on its way to a workbook sheet or a CSV file, whatever it came from (a results
// table, a time history, survey readings, any later list): columns with their headers and
// units, and rows of typed cells made when the writer asks for them, so that millions of
// history rows never sit in memory at once.

#include <QRgb>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

enum class CellKind : uint8_t {
    Empty,
    Number,   // value, shown with 'decimals' (-1: as many as it needs)
    Text,     // text
    Date,     // value: days since 30/12/1899, the spreadsheet day count
    Time,     // value: a time of day as a fraction of a day
    Duration, // value: a span in days, hours may pass 24
};

struct ExportCell {
    CellKind kind = CellKind::Empty;
    int8_t decimals = -1; // Number
    bool seconds = false; // Time, Duration: shown with seconds
    bool filled = false;  // fill holds a background colour
    QRgb fill = 0;
    double value = 0;
    QString text;

    static ExportCell Number(double v, int decimals = -1);
    static ExportCell Text(const QString& s);
    // Seconds of a day (wrapped into one day) or of a span.
    static ExportCell TimeOfDay(int64_t seconds, bool showSeconds);
    static ExportCell Span(int64_t seconds, bool showSeconds);
    // A calendar date; Empty when it is no real date.
    static ExportCell Date(int year, int month, int day);
};

using ExportRow = QVector<ExportCell>;

struct ExportColumn {
    QString header;
    QString unit;     // shown after the header: "X (ms-2)"
    double width = 0; // in characters; 0: as wide as the heading needs
    QString heading() const {
        return unit.isEmpty() ? header : header + QStringLiteral(" (") + unit + QLatin1Char(')');
    }
};

struct ExportTable {
    QString name; // the wished sheet or file name; writers cut and number it as they must
    QVector<ExportColumn> columns;
    int64_t rowCount = 0;
    // Fills row r (0-based) into cells, which holds one empty cell per column. Writers ask
    // for the rows in order, each once.
    std::function<void(int64_t r, ExportRow& cells)> fillRow;
    bool lastRowIsTotals = false; // shown bold and left out of the filter range

    // A table of rows made beforehand (short lists).
    static ExportTable FromRows(const QString& name, const QVector<ExportColumn>& columns,
                                QVector<ExportRow> rows);
};

// What a writer reports while it works, and how it is told to stop; shared between the
// thread that writes and the one that shows the progress.
// Rows written between two progress reports.
constexpr int64_t kProgressStep = 4096;

// The text of a cancelled export.
inline const char* const kExportCancelledText = "The export was cancelled.";

struct ExportProgress {
    std::function<void(int64_t rowsDone)> onRows; // called now and then; may be empty
    std::function<bool()> cancelled;              // true: stop as soon as possible; may be empty
    // True, with the cancelled text in error, when the writer is to stop.
    bool stopped(QString& error) const {
        if (!cancelled || !cancelled())
            return false;
        error = QString::fromLatin1(kExportCancelledText);
        return true;
    }
    // Counts a written row; now and then reports the count and asks whether to go on.
    // False (with the cancelled text in error) when the writer is to stop.
    bool rowWritten(int64_t& done, QString& error) const {
        if (++done % kProgressStep != 0)
            return true;
        if (onRows)
            onRows(done);
        return !stopped(error);
    }
};
