#include "files/FileManager.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "files/SafeSave.h"
#include "model/CommandState.h"
#include "model/FolderTable.h"
#include "model/TreeManager.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

bool ReadBytes(const QString& path, QByteArray& bytes, QString& error) {
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("Cannot open %1: the file does not exist").arg(path);
        return false;
    }
    // A folder, pipe or device is no data file, and reading one could wait forever.
    if (!info.isFile()) {
        error = QStringLiteral("Cannot open %1: not a data file").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

std::string_view View(const QByteArray& b) { return std::string_view(b.constData(), static_cast<size_t>(b.size())); }

QString Describe(const DataFileError& e, const QString& path) {
    return QStringLiteral("%1 (line %2 of %3)").arg(e.description).arg(e.line).arg(QFileInfo(path).fileName());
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
    QByteArray bytes;
    if (!ReadBytes(path, bytes, error))
        return false;
    DataFileError e;
    if (!ParseDataFile(View(bytes), IsOlderFormPath(path), out, e)) {
        error = Describe(e, path);
        return false;
    }
    return true;
}

bool SaveFolderToFile(const Folder& folder, const QString& path, QString& error) {
    return SaveFileSafely(path, FormatDataFile(folder, IsOlderFormPath(path)), error);
}

bool FileManager::ReadDataFile(QString path) {
    QByteArray bytes;
    QString error;
    if (!ReadBytes(path, bytes, error)) {
        ShowMessage(error, Prompter::Icon::Critical);
        return false;
    }
    DataFileHeader header;
    if (ParseDataFileHeader(View(bytes), header) && header.isMultiFolder() && gWorkspace.gFolderCount() > 0) {
        ShowMessage(QStringLiteral("Error. File has multiple folders - please close existing folder(s) before opening"),
                    Prompter::Icon::Exclamation);
        return false;
    }

    DataFileContents contents;
    DataFileError parseError;
    const bool parsed = ParseDataFile(View(bytes), IsOlderFormPath(path), contents, parseError);
    bytes = QByteArray(); // a large file need not stay in memory twice
    for (const QString& w : contents.warnings)
        ShowMessage(w, Prompter::Icon::Exclamation);
    if (!parsed) {
        ShowMessage(Describe(parseError, path), Prompter::Icon::Critical);
        return false;
    }

    const size_t adding = contents.folders.size();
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

    for (Folder& folder : contents.folders) {
        const int16_t nodeNo = tm->CreateFolderBranch(true, folder.sName, folder.sGroupBy);
        if (nodeNo < 0) {
            ShowMessage(QStringLiteral("System error. Failed to create tree view"), Prompter::Icon::Critical);
            before.rollBack(tm->tree(), firstNew);
            UpdateCommandState();
            return false;
        }
        folder.iNodeNo = nodeNo;
        folder.bSaved = true;
        const int16_t index = AppendFolder(std::move(folder));
        gWorkspace.gCurFolder = index;
        Folder& added = gWorkspace.gFolders.at(index);
        for (int g = 1; g <= added.iGroupCount(); ++g)
            SortGroupByTime(index, g);
        tm->FillFolderBranch(index, false, QString());
        tm->ViewAllModes(false, index);
        added.bViewAllModes = false;
        added.sFileName = path;
    }
    noteRecentFile(path);
    return true;
}

void FileManager::setRecentFiles(const QStringList& paths) {
    recentFiles_.clear();
    for (const QString& p : paths)
        if (!p.isEmpty() && !recentFiles_.contains(p) && recentFiles_.size() < kRecentFileCount)
            recentFiles_ << p;
}

void FileManager::noteRecentFile(QString path) {
    recentFiles_.removeAll(path);
    recentFiles_.prepend(path);
    while (recentFiles_.size() > kRecentFileCount)
        recentFiles_.removeLast();
}

void FileManager::forgetRecentFile(const QString& path) { recentFiles_.removeAll(path); }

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
