/*
 * Writes tables into one workbook through libxlsxwriter, a sheet or more per table.
 * WriteXlsxWorkbook first checks the sheet count and the open-file limit, then picks between
 * keeping cells in memory and writing row by row. PlanSheetNames fixes the names and thereby how
 * many parts each table is split into; SheetWriter fills those parts in order, taking its cell
 * looks from the Formats cache. One row counter runs through all tables for the progress. A
 * failure or a stop while writing frees the workbook, and otherwise workbook_close assembles the
 * file.
 */
#include "export/XlsxWorkbook.h"

#include "export/UniqueNames.h"

#include <QDir>
#include <QHash>

#include <cmath>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {
// Texts a cell can hold.
constexpr int kMaxCellText = 32767;
// Cells kept in memory at most before the workbook is written a row at a time.
constexpr int64_t kInMemoryCells = 2'000'000;
// Past this many cells the parts of the file may pass 4 GB.
constexpr int64_t kZip64Cells = 100'000'000;

// Rounds up: 10 rows at 4 per sheet give (10 + 3) / 4 = 3 sheets. An empty table still takes one
// sheet, for its header.
int64_t SheetsOf(int64_t rows, int64_t perSheet) {
    return rows <= perSheet ? 1 : (rows + perSheet - 1) / perSheet;
}

QString NumberFormat(const ExportCell& c) {
    switch (c.kind) {
    case CellKind::Number:
        // Negative decimals mean no fixed count; 0 gives "0" and 3 gives "0.000".
        if (c.decimals < 0)
            return QStringLiteral("General");
        return c.decimals == 0 ? QStringLiteral("0")
                               : QStringLiteral("0.") + QString(c.decimals, QLatin1Char('0'));
    case CellKind::Date:
        return QStringLiteral("dd/mm/yy");
    case CellKind::Time:
        return c.seconds ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm");
    case CellKind::Duration:
        // The brackets let the hours run past a day: 1.25 days shows as 30:00, where plain hh
        // would show 06:00.
        return c.seconds ? QStringLiteral("[hh]:mm:ss") : QStringLiteral("[hh]:mm");
    case CellKind::Empty:
    case CellKind::Text:
        break;
    }
    return QStringLiteral("General");
}

// The workbook's formats, made once per look.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* of(const ExportCell& c, bool bold) {
        const QString numFmt = NumberFormat(c);
        // A null format is the library's default look, so plain cells need no entry in the cache.
        if (numFmt == QLatin1String("General") && !bold && !c.filled)
            return nullptr;
        // Everything that changes the look must be in the key. A bold cell with two decimals and
        // fill 0xFFFF00 gives "0.00|1|ffff00"; an unfilled cell ends in an empty part, which keeps
        // it apart from a black fill's "0".
        const QString key = numFmt + QLatin1Char('|') + QString::number(bold) + QLatin1Char('|') +
                            (c.filled ? QString::number(c.fill & 0xFFFFFF, 16) : QString());
        auto it = cache_.find(key);
        if (it != cache_.end())
            return *it;
        // The workbook owns the format and frees it when it is closed or freed, so the cached
        // pointers are good only until then.
        lxw_format* f = workbook_add_format(wb_);
        if (numFmt != QLatin1String("General"))
            format_set_num_format(f, numFmt.toUtf8().constData());
        if (bold)
            format_set_bold(f);
        if (c.filled) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, c.fill & 0xFFFFFF);
        }
        cache_.insert(key, f);
        return f;
    }

private:
    lxw_workbook* wb_;
    QHash<QString, lxw_format*> cache_;
};

// How many files this process may hold open, raised to the system's hard limit.
int64_t OpenFileRoom() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0)
        return 256;
    // Raises the soft limit of the whole process, and it stays raised afterwards. When that is
    // refused, the old limit is the answer.
    if (lim.rlim_cur < lim.rlim_max) {
        rlimit raised = lim;
        raised.rlim_cur = lim.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            lim = raised;
    }
    // RLIM_INFINITY is a marker and not a count, so a plain 1048576 is returned for it, which the
    // caller can compare with.
    return lim.rlim_cur == RLIM_INFINITY ? 1 << 20 : int64_t(lim.rlim_cur);
}

// About how many characters a cell takes as the sheet shows it (its number format), so that
// the column can be made wide enough: a spreadsheet shows "###" for a number or a date that
// does not fit, and cuts a name at the next cell.
double ShownChars(const ExportCell& c) {
    switch (c.kind) {
    case CellKind::Empty:
        return 0;
    case CellKind::Text: {
        // The longest line decides, not the whole text: "Sum\nVector" counts 6.
        qsizetype longest = 0;
        for (const QStringView line : QStringView(c.text).split(QLatin1Char('\n')))
            longest = std::max(longest, line.size());
        return double(longest);
    }
    case CellKind::Number:
        if (!std::isfinite(c.value))
            return 0;
        return double(c.decimals < 0 ? QString::number(c.value, 'g', 15).size()
                                     : QString::number(c.value, 'f', c.decimals).size());
    case CellKind::Date:
        return 8; // dd/mm/yy
    case CellKind::Time:
        return c.seconds ? 8 : 5;
    case CellKind::Duration: {
        // The value is in days: 1.25 * 24 = 30 hours, two digits plus six for ":00:00" make 8.
        // Under ten hours still counts two digits, and 120 hours without seconds counts 3 + 3 = 6.
        const double hours = std::isfinite(c.value) ? std::floor(std::abs(c.value) * 24) : 0;
        return double(std::max<qsizetype>(2, QString::number(hours, 'f', 0).size())) + (c.seconds ? 6 : 3);
    }
    }
    return 0;
}

// A column's width in characters: its content with a margin, its heading with room for the
// filter button; the widest column stays readable on a screen.
constexpr double kCellMargin = 2, kFilterButton = 3, kWidestColumn = 80;

QString LibraryError(lxw_error e) {
    return QString::fromUtf8(lxw_strerror(e));
}

class SheetWriter {
public:
    // Keeps references to the formats and the progress, so both must outlive the writer.
    SheetWriter(lxw_workbook* wb, Formats& formats, const ExportProgress& progress, int64_t rowsPerSheet)
        : wb_(wb), formats_(formats), progress_(progress), rowsPerSheet_(rowsPerSheet) {}

    bool write(const ExportTable& t, const QStringList& names, int64_t& done, QString& error) {
        if (progress_.stopped(error))
            return false;
        ExportRow cells(t.columns.size());
        // Counts the table's rows across all its sheets, while r below starts again at 1 on each
        // sheet because row 0 is the header. With 10 rows and 4 per sheet the parts take 4, 4 and
        // 2.
        int64_t row = 0;
        for (int part = 0; part < names.size(); ++part) {
            lxw_worksheet* ws = workbook_add_worksheet(wb_, names[part].toUtf8().constData());
            if (!ws) {
                error =
                    QStringLiteral("The sheet \"%1\" could not be added to the workbook.").arg(names[part]);
                return false;
            }
            const int64_t partRows = std::min(rowsPerSheet_, t.rowCount - row);
            // Only the sheet that holds the table's last row has the totals; that row is printed
            // bold and left out of the filter range.
            const bool totalsHere = t.lastRowIsTotals && row + partRows == t.rowCount;
            // The header has to come before the data: in row-by-row mode the library writes rows
            // out in rising order and cannot return to an earlier one.
            if (!header(ws, t, partRows - (totalsHere ? 1 : 0), error))
                return false;
            QVector<double> widths(t.columns.size(), 0);
            for (int64_t r = 1; r <= partRows; ++r, ++row) {
                // The same row buffer serves the whole table, so it is emptied first; a cell that
                // fillRow leaves alone would otherwise repeat the previous row's value.
                for (ExportCell& c : cells)
                    c = ExportCell();
                t.fillRow(row, cells);
                const bool bold = totalsHere && r == partRows;
                for (int c = 0; c < cells.size(); ++c) {
                    if (!cell(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), cells[c], bold,
                              error))
                        return false;
                    if (c < widths.size())
                        widths[c] = std::max(widths[c], ShownChars(cells[c]));
                }
                if (!progress_.rowWritten(done, error))
                    return false;
            }
            // The columns are sized once their contents are known; the sheet's column
            // list is written when the workbook closes.
            for (int c = 0; c < t.columns.size(); ++c) {
                const ExportColumn& col = t.columns[c];
                // For the heading "Vector Sum" and contents of at most 8 characters this is max(10
                // + 3, 8 + 2) = 13, unless the column asks for more. A column without contents
                // gets no margin.
                const double width = std::max({col.width, double(col.heading().size()) + kFilterButton,
                                               widths[c] > 0 ? widths[c] + kCellMargin : 0.0});
                worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                     std::min(width, kWidestColumn), nullptr);
            }
        }
        return true;
    }

private:
    bool header(lxw_worksheet* ws, const ExportTable& t, int64_t filterRows, QString& error) {
        const ExportCell plain;
        // An empty cell in bold has the key "General|1|", so headings share one format with the
        // bold, unfilled texts of a totals row.
        lxw_format* bold = formats_.of(plain, true);
        for (int c = 0; c < t.columns.size(); ++c) {
            const ExportColumn& col = t.columns[c];
            const QString heading = col.heading();
            const lxw_error e =
                worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), heading.toUtf8().constData(), bold);
            if (e != LXW_NO_ERROR) {
                error = LibraryError(e);
                return false;
            }
        }
        worksheet_freeze_panes(ws, 1, 0);
        // Without columns the last column would be -1, which the unsigned column type cannot hold.
        // The maximum with 0 keeps the range on the header row when a table marked as having
        // totals has no rows and the count arrives as -1.
        if (!t.columns.isEmpty())
            worksheet_autofilter(ws, 0, 0, static_cast<lxw_row_t>(std::max<int64_t>(0, filterRows)),
                                 static_cast<lxw_col_t>(t.columns.size() - 1));
        return true;
    }

    bool cell(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, const ExportCell& x, bool bold, QString& error) {
        lxw_error e = LXW_NO_ERROR;
        switch (x.kind) {
        case CellKind::Empty:
            // A plain empty cell is not written at all; a blank is written only to carry a fill or
            // the bold of a totals row.
            if (x.filled || bold)
                e = worksheet_write_blank(ws, r, c, formats_.of(x, bold));
            break;
        case CellKind::Text: {
            QString s = x.text.left(kMaxCellText);
            // The cut can fall between the two halves of a surrogate pair; the lone first half is
            // dropped because it has no UTF-8 form.
            if (!s.isEmpty() && s.back().isHighSurrogate())
                s.chop(1);
            // The library takes C strings: a NUL would end the cell there. A blank, as the
            // other control characters of a name.
            s.replace(QChar(0), QLatin1Char(' '));
            e = worksheet_write_string(ws, r, c, s.toUtf8().constData(), formats_.of(x, bold));
            break;
        }
        default:
            if (!std::isfinite(x.value)) { // nothing a spreadsheet could show
                // The copy keeps its fill and goes through the Empty case, so the call nests only
                // once and a coloured cell stays coloured.
                ExportCell blank = x;
                blank.kind = CellKind::Empty;
                return cell(ws, r, c, blank, bold, error);
            }
            e = worksheet_write_number(ws, r, c, x.value, formats_.of(x, bold));
            break;
        }
        if (e != LXW_NO_ERROR) {
            error = LibraryError(e);
            return false;
        }
        return true;
    }

    lxw_workbook* wb_;
    Formats& formats_;
    const ExportProgress& progress_;
    int64_t rowsPerSheet_;
};

void SetProperties(lxw_workbook* wb, const WorkbookProperties& p) {
    // The properties hold bare pointers, so the UTF-8 bytes live in named variables until the
    // calls below are done.
    const QByteArray title = p.title.toUtf8(), subject = p.subject.toUtf8();
    const QByteArray comments = (p.program + QLatin1Char(' ') + p.version).trimmed().toUtf8();
    const QByteArray program = p.program.toUtf8(), version = p.version.toUtf8();
    lxw_doc_properties props{};
    props.title = const_cast<char*>(title.constData());
    props.subject = const_cast<char*>(subject.constData());
    props.comments = const_cast<char*>(comments.constData());
    props.company = nullptr;
    workbook_set_properties(wb, &props);
    workbook_set_custom_property_string(wb, "Program", program.constData());
    workbook_set_custom_property_string(wb, "Program Version", version.constData());
}
} // namespace

QVector<QStringList> PlanSheetNames(const QVector<ExportTable>& tables, const SheetLimits& limits) {
    // One set of names serves the whole workbook, so a continuation sheet cannot collide with
    // another table's sheet either.
    UniqueNames names(UniqueNames::SheetRules());
    QVector<QStringList> plan;
    for (const ExportTable& t : tables) {
        QStringList parts{names.take(t.name)};
        // Continuations build on the name the first part was really given, and each goes through
        // take() again because the added number can make it too long or already taken.
        for (int64_t n = 2; n <= SheetsOf(t.rowCount, limits.rowsPerSheet); ++n)
            parts << names.take(parts.front() + QStringLiteral(" %1").arg(n));
        plan << parts;
    }
    return plan;
}

bool WriteXlsxWorkbook(const QString& path, const QVector<ExportTable>& tables,
                       const WorkbookProperties& properties, const ExportProgress& progress, QString& error,
                       const SheetLimits& limits) {
    int64_t sheets = 0, cells = 0;
    for (const ExportTable& t : tables) {
        sheets += SheetsOf(t.rowCount, limits.rowsPerSheet);
        // The header row counts too: 10 rows of 4 columns make 44 cells. The sum only chooses the
        // memory mode and the zip64 format.
        cells += (t.rowCount + 1) * t.columns.size();
    }
    if (sheets > limits.maxSheets) {
        error = QStringLiteral(
                    "The export needs %1 sheets, but a workbook holds at most %2. Export fewer groups, "
                    "or to a folder of CSV files.")
                    .arg(sheets)
                    .arg(limits.maxSheets);
        return false;
    }
    // Large workbooks go to disk a row at a time; each sheet then holds a file open.
    const bool rowByRow = cells > kInMemoryCells;
    // 200 sheets ask for room for 264 open files. The limit is queried, and raised, only for a
    // row-by-row workbook.
    if (rowByRow && sheets + 64 > OpenFileRoom()) {
        error = QStringLiteral(
                    "The export needs %1 sheets of this size, more than this system lets a program keep "
                    "open at once. Export fewer groups, or to a folder of CSV files.")
                    .arg(sheets);
        return false;
    }
    // Kept in a variable because the options store only a pointer to these bytes.
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = rowByRow ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    options.use_zip64 = cells > kZip64Cells ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb) {
        error = QStringLiteral("The workbook %1 could not be started.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    SetProperties(wb, properties);
    Formats formats(wb);
    SheetWriter writer(wb, formats, progress, limits.rowsPerSheet);
    // Must use the same limits as the writer: it makes one sheet per name, and too few names would
    // leave rows unwritten.
    const QVector<QStringList> names = PlanSheetNames(tables, limits);
    int64_t done = 0;
    bool ok = true;
    for (int i = 0; ok && i < tables.size(); ++i)
        ok = writer.write(tables[i], names[i], done, error);
    if (!ok) {
        lxw_workbook_free(wb); // drops what was written without assembling the file
        return false;
    }
    // The final count goes out before workbook_close, which assembles the file without further
    // progress or a check for a stop.
    if (progress.onRows)
        progress.onRows(done);
    // Closing frees the workbook even when it fails, so lxw_workbook_free must not follow.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        error = QStringLiteral("The workbook %1 could not be written: %2")
                    .arg(QDir::toNativeSeparators(path), LibraryError(e));
        return false;
    }
    return true;
}
