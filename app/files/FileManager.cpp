/*
 * Loads data files into the workspace's folder table and tree, and writes single folders back out.
 * A read checks the header, parses the whole file into a DataFileContents and only then touches
 * the workspace, folder by folder: branch node, table entry, sorting, filled branch. A
 * SelectionSnapshot taken just before that stage undoes it if a branch cannot be created. Reading
 * and writing both choose the file form with IsOlderFormPath, so a name selects the same form in
 * both directions. Either one puts the path at the head of the recent files list once it has
 * succeeded.
 */
#include "files/FileManager.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "files/BlockWriter.h"
#include "files/DataFileLines.h"
#include "files/SafeSave.h"
#include "model/CommandState.h"
#include "model/TreeFollow.h"
#include "model/FolderTable.h"
#include "model/TreeManager.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

QString Describe(const DataFileError& e, const QString& path) {
    return QStringLiteral("%1 (line %2 of %3)").arg(e.description).arg(e.line).arg(QFileInfo(path).fileName());
}

// The file's lines, read as the parser needs them; nullptr with error when it cannot be opened.
std::unique_ptr<FileLines> OpenLines(const QString& path, QString& error) {
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("Cannot open %1: the file does not exist").arg(path);
        return nullptr;
    }
    // A folder, pipe or device is no data file, and reading one could wait forever.
    if (!info.isFile()) {
        error = QStringLiteral("Cannot open %1: not a data file").arg(path);
        return nullptr;
    }
    auto lines = std::make_unique<FileLines>(path);
    if (!lines->opened()) {
        error = QStringLiteral("Cannot open %1: %2").arg(path, lines->errorString());
        return nullptr;
    }
    return lines;
}

// Parses the whole file. A read error of the file itself wins over the parse error it causes.
bool ParseFile(const QString& path, DataFileContents& out, QString& error) {
    const std::unique_ptr<FileLines> lines = OpenLines(path, error);
    if (!lines)
        return false;
    DataFileError e;
    const bool parsed = ParseDataFile(*lines, IsOlderFormPath(path), out, e);
    if (!lines->errorString().isEmpty()) {
        error = QStringLiteral("Cannot read %1: %2").arg(path, lines->errorString());
        // Folders parsed before the read error are dropped, so a caller cannot take a partial file
        // for a whole one; warnings stay in out.
        out.folders.clear();
        return false;
    }
    if (!parsed)
        error = Describe(e, path);
    return parsed;
}

// What a read changes besides the appended folders, to put back after a failure.
struct SelectionSnapshot {
    int16_t curFolder, curGroup, curMeasurement, nodeCounter;
    bool multiFolder;
    QStringList roots;
    static SelectionSnapshot take(const TreeControl& tree) {
        const auto& w = gWorkspace;
        return {w.gCurFolder, w.gCurGroup, w.gCurMeasurement, w.gNodeCounter, w.gMultiFolderFile, tree.rootKeys()};
    }
    // Drops the folders appended from firstNew on and every branch root added since, a
    // half-built one included.
    void rollBack(TreeControl& tree, int firstNew) const {
        auto& w = gWorkspace;
        // Folder indexes start at 1, so the count is also the last index. With 2 folders loaded
        // before and 2 appended, firstNew is 3: folders 4 and 3 go, and the loop stops at a count
        // of 2.
        while (w.gFolderCount() >= firstNew)
            w.gFolders.removeAt(w.gFolderCount());
        const QSet<QString> kept(roots.cbegin(), roots.cend());
        for (const QString& key : tree.rootKeys())
            if (!kept.contains(key))
                tree.remove(key);
        w.gCurFolder = curFolder;
        w.gCurGroup = curGroup;
        w.gCurMeasurement = curMeasurement;
        w.gNodeCounter = nodeCounter;
        w.gMultiFolderFile = multiFolder;
    }
};

} // namespace

bool LoadDataFile(const QString& path, DataFileContents& out, QString& error) {
    return ParseFile(path, out, error);
}

bool SaveFolderToFile(const Folder& folder, const QString& path, QString& error) {
    const bool older = IsOlderFormPath(path);
    return SaveFileSafely(
        path,
        [&](QIODevice& file) {
            BlockWriter out(file);
            const bool formatted = FormatDataFile(
                folder, older, [&out](const char* data, qsizetype size) { return out.write(data, size); });
            // finish() stands first so that it runs even when formatting failed; either failure
            // makes SaveFileSafely give up the temporary file and keep the old one.
            return out.finish() && formatted;
        },
        error);
}

bool FileManager::ReadDataFile(QString path) {
    QString error;
    std::unique_ptr<FileLines> headerLines = OpenLines(path, error);
    if (!headerLines) {
        ShowMessage(error, Prompter::Icon::Critical);
        return false;
    }
    DataFileHeader header;
    // Refusing here spares a full parse of a file that cannot be added. A header that does not
    // parse is not reported at this point; the full parse below deals with it.
    if (ParseDataFileHeader(*headerLines, header) && header.isMultiFolder() && gWorkspace.gFolderCount() > 0) {
        ShowMessage(QStringLiteral("Error. File has multiple folders - please close existing folder(s) before opening"),
                    Prompter::Icon::Exclamation);
        return false;
    }
    headerLines.reset();

    DataFileContents contents;
    const bool parsed = ParseFile(path, contents, error);
    // Warnings are shown even when the parse failed, ahead of the error itself.
    for (const QString& w : contents.warnings)
        ShowMessage(w, Prompter::Icon::Exclamation);
    if (!parsed) {
        ShowMessage(error, Prompter::Icon::Critical);
        return false;
    }

    const size_t adding = contents.folders.size();
    // The size is capped at one past the limit, which still counts as too many but keeps a huge
    // size_t from being cut to a small or negative int.
    if (!CheckRoomForFolders(static_cast<int>(std::min<size_t>(adding, kMaxCollectionCount + 1))))
        return false;
    TreeManager* tm = gApp.gTreeManager;
    if (!tm) { // no tree: nothing could be shown
        ShowMessage(QStringLiteral("System error. Failed to create tree view"), Prompter::Icon::Critical);
        return false;
    }
    const SelectionSnapshot before = SelectionSnapshot::take(tm->tree());
    const int16_t firstNew = static_cast<int16_t>(gWorkspace.gFolderCount() + 1);
    if (contents.header.isMultiFolder())
        gWorkspace.gMultiFolderFile = true;
    gWorkspace.gFolders.reserve(static_cast<size_t>(gWorkspace.gFolderCount()) + adding);
    // Room in the tree for every filled branch at once.
    qint64 branchNodes = 0;
    for (const Folder& folder : contents.folders)
        branchNodes += TreeManager::BranchSize(folder);
    // The sum is kept in 64 bits and capped, since the tree takes an int.
    tm->tree().reserve(static_cast<int>(std::min<qint64>(branchNodes, std::numeric_limits<int>::max())));

    for (Folder& folder : contents.folders) {
        const int16_t nodeNo = tm->CreateOpenedFolderBranch(folder);
        if (nodeNo < 0) {
            ShowMessage(QStringLiteral("System error. Failed to create tree view"), Prompter::Icon::Critical);
            before.rollBack(tm->tree(), firstNew);
            FollowTreeChange(TreeChange::Nodes);
            return false;
        }
        folder.iNodeNo = nodeNo;
        folder.bSaved = true;
        // The folder is moved from here on, so later steps go through the table entry. It has to
        // be in the table first because sorting and filling find it by index.
        const int16_t index = AppendFolder(std::move(folder));
        gWorkspace.gCurFolder = index;
        Folder& added = gWorkspace.gFolders.at(index);
        // Sorting precedes FillFolderBranch, so the branch is filled from groups already in time
        // order.
        for (int g = 1; g <= added.iGroupCount(); ++g)
            SortGroupByTime(index, g);
        tm->FillFolderBranch(index, false, QString());
        tm->ViewAllModes(false, index);
        added.bViewAllModes = false;
        // Every folder of a multi-folder file gets the same path.
        added.sFileName = path;
    }
    noteRecentFile(path);
    return true;
}

void FileManager::setRecentFiles(const QStringList& paths) {
    recentFiles_.clear();
    // Empty slots and repeats are skipped without using up a place: "a", "", "b", "a" gives "a",
    // "b". The first of two equal paths keeps its position.
    for (const QString& p : paths)
        if (!p.isEmpty() && !recentFiles_.contains(p) && recentFiles_.size() < kRecentFileCount)
            recentFiles_ << p;
}

// The path is a copy because a caller may pass an entry of recentFiles_ itself, which removeAll
// would destroy before prepend uses it. A known path moves to the front; a new one on a full list
// makes nine entries and the oldest drops off.
void FileManager::noteRecentFile(QString path) {
    recentFiles_.removeAll(path);
    recentFiles_.prepend(path);
    while (recentFiles_.size() > kRecentFileCount)
        recentFiles_.removeLast();
}

void FileManager::forgetRecentFile(const QString& path) { recentFiles_.removeAll(path); }

// The folder's bSaved mark is left to the caller, as SaveOne does with MarkFolderSaved. The recent
// list and the folderSaved hook are reached only after the file is in place.
bool FileManager::WriteDataFile(int folderIndex) {
    lastError_.clear();
    if (!gWorkspace.gFolders.valid(folderIndex)) {
        lastError_ = QStringLiteral("No folder %1 to write").arg(folderIndex);
        return false;
    }
    const Folder& folder = gWorkspace.gFolders.at(folderIndex);
    if (!SaveFolderToFile(folder, folder.sFileName, lastError_))
        return false;
    noteRecentFile(folder.sFileName);
    CallShell(gShell.folderSaved, folderIndex);
    return true;
}
