// tremora-cli convert [--group-by KEY] IN OUT: reads a data file and writes its single
// folder to OUT in the form OUT's own file name selects (".cd3" in it: older form, else
// newer form). With --group-by the folder is first regrouped by KEY (Date, Location, Tool,
// Record or Employee) exactly as the program's Group Folder By does, so that a whole
// survey can be regrouped in a script; a regrouping that does not fit writes nothing.
#include "CliCommand.h"

#include "files/FileManager.h"
#include "model/FolderTable.h"
#include "model/GroupMatching.h"
#include "model/Regroup.h"

#include <cstdio>

namespace {

int CmdConvert(const QStringList& args) {
    QStringList files;
    QString groupBy;
    bool groupByGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--group-by")) && groupByGiven) {
            std::fprintf(stderr, "option --group-by is given more than once\n");
            return kExitUsage;
        }
        if (args[i] == QLatin1String("--group-by") && i + 1 < args.size()) {
            groupBy = args[++i];
            groupByGiven = true;
        } else if (args[i].startsWith(QLatin1String("--group-by="))) {
            groupBy = args[i].mid(11);
            groupByGiven = true;
        } else if (args[i] == QLatin1String("--group-by")) {
            files.clear(); // no key after it: a usage error below
            break;
        } else {
            files << args[i];
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: tremora-cli convert IN OUT\n");
        return 2;
    }
    const QString key = groupByGiven ? GroupByKeyOf(groupBy) : QString();
    if (groupByGiven && key.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(GroupByRefusal(groupBy)));
        return 2;
    }
    DataFileContents contents;
    if (!LoadDataFileForCli(files[0], contents))
        return 1;
    if (contents.folders.size() != 1) {
        std::fprintf(stderr, "Error. Cannot save a file with multiple folders \n");
        return 1;
    }
    Folder& folder = contents.folders.front();
    // The same order the program gives the logs when it opens the file.
    for (auto& g : folder.aGroups)
        SortGroupByTime(g);
    if (!key.isEmpty()) {
        const RegroupResult result = RegroupMeasurements(folder, key);
        if (result == RegroupResult::TooManyGroups || result == RegroupResult::TooManyMeasurements) {
            std::fprintf(stderr, "%s\n", qPrintable(RegroupRefusalMessage(result)));
            return 1;
        }
    }
    QString error;
    if (!SaveFolderToFile(folder, files[1], error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

CliRegistrar reg({"convert", "convert IN OUT     rewrite a data file in the form OUT's name selects", &CmdConvert});

} // namespace
