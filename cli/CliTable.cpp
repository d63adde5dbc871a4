#include "CliTable.h"
#include "CliCommand.h"
#include "CliSelection.h"

#include "export/TypedTable.h"
#include "analysis/ExposureFigures.h"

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
    args = rest;
    return true;
}

int EmitTable(const TypedTable& table, const TableOutputs& out, const QStringList& inputs) {
    for (const QString& input : inputs)
        for (const QString& output : {out.xlsx, out.csv})
            if (!output.isEmpty())
                if (const int code = RefuseOutputOverInput(input, output))
                    return code;
    if (!out.any()) {
        WriteOut(TabText(table.headers, table.rows, QStringLiteral("\n")));
        return kExitOk;
    }
    const std::pair<ExportFormat, QString> files[] = {{ExportFormat::Xlsx, out.xlsx},
                                                      {ExportFormat::Csv, out.csv}};
    for (const auto& [format, path] : files) {
        QString error;
        if (!path.isEmpty() && !WriteTypedTable(table, format, path, error))
            return CliFail(error);
    }
    return kExitOk;
}
