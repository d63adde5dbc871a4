/*
 * Splits the table output options from a command's arguments, then delivers a finished table as
 * TSV on stdout or as workbook and CSV files. TakeTableOutputs leaves the arguments it does not
 * know for the command's own parser, and its TableOutputs later goes to EmitTable. EmitTable
 * checks both requested outputs against the given data files and archive before it writes the
 * first one, so a refusal leaves nothing written.
 */
#include "CliTable.h"
#include "CliCommand.h"
#include "CliSelection.h"

#include "archive/Archive.h"
#include "export/CsvTable.h"
#include "export/TypedTable.h"
#include "analysis/ExposureFigures.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

bool TakeTableOutputs(QStringList& args, TableOutputs& out) {
    QStringList rest;
    CliOnce once;
    for (int i = 0; i < args.size(); ++i) {
        const bool xlsx = args[i] == QLatin1String("--xlsx"), csv = args[i] == QLatin1String("--csv");
        if (!xlsx && !csv) {
            rest << args[i];
            continue;
        }
        if (!once.first(args[i]))
            return false;
        if (i + 1 >= args.size() || args[i + 1].isEmpty() || args[i + 1].startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "%s needs a file name\n", qPrintable(args[i]));
            return false;
        }
        (xlsx ? out.xlsx : out.csv) = args[++i];
    }
    // args changes only here, once the whole list has parsed. After a failure it is still the
    // caller's list, though out may already hold a name.
    args = rest;
    return true;
}

namespace {
// Where a path leads, whether or not the file is there yet: links followed, the folder made canonical.
QString Destination(const QString& path) {
    // Links are followed by hand because canonicalFilePath() is empty for a target that does not
    // exist yet. The limit of 40 hops ends a loop of links.
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(QDir(info.absolutePath()).absoluteFilePath(info.symLinkTarget()));
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

int RefuseOutputOverArchive(const Archive& archive, const QString& output) {
    const QString file = Archive::SqliteFileOf(archive.description());
    if (file.isEmpty())
        return kExitOk;
    const QString target = Destination(output);
    // Two tests are needed: IsSameFile finds an existing file under another name, such as a hard
    // link, and the destinations find a journal that is not there at the moment. With a.db read,
    // the output a.db-wal is refused even while no such file exists.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString own = file + QLatin1String(suffix);
        if (IsSameFile(own, output) || Destination(own) == target) {
            std::fprintf(stderr, "the output %s is a file of the archive read (%s): it would be replaced\n",
                         qPrintable(output), qPrintable(own));
            return kExitUsage;
        }
    }
    return kExitOk;
}

// The TSV: every text cell guarded as in the CSV file, no TAB or line end inside a cell.
QString TsvText(const TypedTable& table) {
    const auto clean = [](QString text) {
        for (QChar& c : text)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                c = QLatin1Char(' ');
        return text;
    };
    QStringList headers;
    for (const QString& h : table.headers)
        headers << clean(h);
    QVector<QStringList> rows;
    rows.reserve(table.rows.size());
    for (const QStringList& row : table.rows) {
        QStringList cells;
        for (int c = 0; c < row.size(); ++c) {
            // Cells beyond the known column kinds count as text. A cell typed as something other
            // than text skips the guard, so a negative figure keeps its plain minus.
            const FieldKind kind = c < table.kinds.size() ? table.kinds[c] : FieldKind::Text;
            const bool text = TypedCell(kind, row[c]).kind == CellKind::Text;
            cells << clean(text ? SpreadsheetSafeText(row[c]) : row[c]);
        }
        rows << cells;
    }
    return TabText(headers, rows, QStringLiteral("\n"));
}
} // namespace

int EmitTable(const TypedTable& table, const TableOutputs& out, const QStringList& dataFiles,
              const Archive* archive) {
    for (const QString& output : {out.xlsx, out.csv}) {
        if (output.isEmpty())
            continue;
        for (const QString& input : dataFiles)
            if (const int code = RefuseOutputOverInput(input, output))
                return code;
        if (archive)
            if (const int code = RefuseOutputOverArchive(*archive, output))
                return code;
    }
    if (!out.any()) {
        WriteOut(TsvText(table));
        return kExitOk;
    }
    const std::pair<ExportFormat, QString> files[] = {{ExportFormat::Xlsx, out.xlsx},
                                                      {ExportFormat::Csv, out.csv}};
    // The workbook is written first; if the CSV file then fails, the workbook stays and the exit
    // code is 1.
    for (const auto& [format, path] : files) {
        QString error;
        if (!path.isEmpty() && !WriteTypedTable(table, format, path, error))
            return CliFail(error);
    }
    return kExitOk;
}
