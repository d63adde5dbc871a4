// tremora-cli results FILE [--output screen|clipboard|print] [--defaults]: the results
// table of every group of every folder of a data file, as the "Calculator" tab copies it
// to the clipboard (TAB between cells, CR LF between lines), then the "VDV Calculator"
// table of WBV and Custom groups that show one. Tables are separated by one empty line.
#include "CliCommand.h"
#include "CliSelection.h"

#include "analysis/FieldValue.h"
#include "analysis/ResultsTable.h"
#include "core/FieldCatalogue.h"
#include "core/Preferences.h"
#include "core/SettingsStore.h"
#include "files/FileManager.h"
#include "model/FolderTable.h"

#include <cstdio>

namespace {
int Usage() {
    std::fprintf(stderr, "usage: tremora-cli results FILE [--output screen|clipboard|print] [--defaults]\n");
    return 2;
}

void AppendTable(QString& out, const QString& table) {
    if (!out.isEmpty()) {
        if (!out.endsWith(kCrLf))
            out += kCrLf;
        out += kCrLf;
    }
    out += table;
}

int CmdResults(const QStringList& args) {
    QString file;
    int output = OutputClipboard;
    bool defaults = false;
    CliOnce once;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1String("--")) && !once.first(a))
            return Usage();
        if (a == QLatin1String("--defaults")) {
            defaults = true;
        } else if (a == QLatin1String("--output")) {
            if (++i >= args.size())
                return Usage();
            const QString v = args[i];
            if (v == QLatin1String("screen"))
                output = OutputScreen;
            else if (v == QLatin1String("clipboard"))
                output = OutputClipboard;
            else if (v == QLatin1String("print"))
                output = OutputPrint;
            else
                return Usage();
        } else if (a.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            return Usage();
        } else {
            file = a;
        }
    }
    if (file.isEmpty())
        return Usage();

    gPrefs.reset();
    if (!defaults)
        LoadCliPreferences();

    DataFileContents contents;
    if (!LoadDataFileForCli(file, contents))
        return 1;

    QString out;
    QStringList failed;
    for (Folder& f : contents.folders) {
        for (MeasurementGroup& g : f.aGroups) {
            // Logs show in time order once a file is open; an empty group shows no tabs.
            SortGroupByTime(g);
            if (g.iMeasurementCount() == 0)
                continue;
            const int set = FieldSetOfMode(g.iMode);
            AppendTable(out, GroupTableClipboardText(g, set, gPrefs.gFieldIds[size_t(set)][size_t(output)], QLocale(),
                                                     &failed));
            if (VdvTabVisible(g))
                AppendTable(out, GroupTableClipboardText(g, SetVDV, gPrefs.gFieldIds[SetVDV][size_t(output)],
                                                         QLocale(), &failed));
        }
    }
    if (!out.isEmpty() && !out.endsWith(kCrLf))
        out += kCrLf;
    for (const QString& h : failed)
        std::fprintf(stderr, "%s\n", qPrintable(FieldErrorMessage(h)));
    const QByteArray utf8 = out.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    return 0;
}

CliRegistrar reg({"results", "results FILE [--output screen|clipboard|print] [--defaults]  results tables as copied to the clipboard",
                  &CmdResults});
} // namespace
