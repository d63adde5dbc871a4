// tremora-cli convert IN OUT: reads a data file and writes its single folder to OUT in
// the form OUT's name selects (".cd3" anywhere in it: older form, else newer form).
#include "CliCommand.h"

#include "files/FileManager.h"
#include "model/FolderTable.h"

#include <cstdio>

namespace {

int CmdConvert(const QStringList& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tremora-cli convert IN OUT\n");
        return 2;
    }
    DataFileContents contents;
    if (!LoadDataFileForCli(args[0], contents))
        return 1;
    if (contents.folders.size() != 1) {
        std::fprintf(stderr, "Error. Cannot save a file with multiple folders \n");
        return 1;
    }
    Folder& folder = contents.folders.front();
    // The same order the program gives the logs when it opens the file.
    for (auto& g : folder.aGroups)
        SortGroupByTime(g);
    QString error;
    if (!SaveFolderToFile(folder, args[1], error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

CliRegistrar reg({"convert", "convert IN OUT     rewrite a data file in the form OUT's name selects", &CmdConvert});

} // namespace
