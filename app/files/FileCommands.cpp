#include "files/FileCommands.h"

#include "core/AppState.h"
#include "core/Identity.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/SettingsStore.h"
#include "core/TextTable.h"
#include "files/FileManager.h"
#include "model/CommandState.h"
#include "model/TreeFollow.h"
#include "model/FolderTable.h"
#include "model/FolderUndo.h"
#include "model/NodeKeys.h"
#include "model/TreeManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kTextOpenDatafile = 1034;
constexpr int kTextSaveDatafile = 1036;
constexpr int kTextExitTitle = 1114;

QString DataPath() {
    return gPrefs.gDataPath.isEmpty() ? DefaultDataPath() : gPrefs.gDataPath;
}

// Where a file dialog starts: the folder of the file being worked on, else the data folder;
// a dialog given a folder that does not exist (a fresh account has no documents folder)
// would start in the program's working folder, so the home folder stands in.
QString StartFolder(const Folder* folder) {
    if (folder && !folder->sFileName.isEmpty()) {
        const QFileInfo file(folder->sFileName);
        if (file.absoluteDir().exists())
            return file.absolutePath();
    }
    const QString data = DataPath();
    return QDir(data).exists() ? data : QDir::homePath();
}

// The label is the one users know from the earlier program; the patterns after it are
// what the dialog filters on (a dialog may hide them behind the label).
QString Filter(const QString& label, const QString& patterns) {
    return label + QStringLiteral(" (") + patterns + QStringLiteral(")");
}

bool HasCurrentFolder() { return gWorkspace.gFolders.valid(gWorkspace.gCurFolder); }

FileManager& Files() {
    static FileManager fallback; // before start-up has created the program's one
    return gApp.gFileManager ? *gApp.gFileManager : fallback;
}

bool UsesOlderForm(const Folder& f) {
    return DataFileNameOf(f.sFileName).contains(QLatin1String("cd3"), Qt::CaseInsensitive) ||
           f.sName.contains(QLatin1String("RM4410"));
}

// The Save As dialog; an empty result means cancelled. A name typed without extension
// gets the filter's one, and since the dialog only asked about the name as typed, an
// existing file under the completed name is asked about here.
QString AskSaveName(const Folder& folder) {
    const bool older = UsesOlderForm(folder);
    QString name =
        prompter().saveFile(GetResText(kTextSaveDatafile), StartFolder(&folder), SaveFileFilter(older), QString());
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).suffix().isEmpty()) {
        name += older ? QStringLiteral(".cd3") : QStringLiteral(".cd5");
        if (QFileInfo::exists(name)) {
            const auto answer = prompter().message(
                QStringLiteral("%1 already exists.\r\nDo you want to replace it?").arg(name),
                Prompter::Buttons::YesNo, Prompter::Icon::Exclamation, GetResText(kTextSaveDatafile));
            if (answer != Prompter::Answer::Yes)
                return {};
        }
    }
    return name;
}

enum class Step { Done, Skipped, Cancelled, Failed };

Step SaveOne(int index, SaveOrCloseMode mode) {
    Folder& folder = gWorkspace.gFolders.at(index);
    if (mode != SaveOrCloseMode::SaveAs) {
        if (folder.bSaved)
            return Step::Skipped;
        if (mode != SaveOrCloseMode::Save) {
            // With several folders open the question names the one it is about.
            const auto answer = prompter().message(
                QStringLiteral("Your data has not been saved. Do you want to save now ? ") + QStringLiteral("\r\n") +
                    folder.sName,
                Prompter::Buttons::YesNoCancel, Prompter::Icon::Question, GetResText(kTextExitTitle));
            if (answer == Prompter::Answer::Cancel)
                return Step::Cancelled;
            if (answer != Prompter::Answer::Yes)
                return Step::Skipped;
        }
    }
    const QString oldName = folder.sFileName;
    if (mode == SaveOrCloseMode::SaveAs || folder.sFileName.isEmpty()) {
        const QString name = AskSaveName(folder);
        if (name.isEmpty())
            return Step::Cancelled;
        folder.sFileName = name;
    }
    if (!Files().WriteDataFile(index)) {
        // A failed write leaves the folder tied to the file it had.
        gWorkspace.gFolders.at(index).sFileName = oldName;
        ShowMessage(Files().lastError(), Prompter::Icon::Critical);
        return Step::Failed;
    }
    MarkFolderSaved(index);
    return Step::Done;
}

// The first node, by position, whose key names the folder: its root.
bool RemoveFolderNodes(int index) {
    if (!gApp.gTreeManager)
        return false;
    TreeControl& tree = gApp.gTreeManager->tree();
    for (int pos = 1; pos <= tree.count(); ++pos) {
        const QString key = tree.keyAt(pos);
        if (FolderFromKey(key) == index)
            return tree.remove(key);
    }
    return false;
}

// Close leaves the first folder current: its root is selected, and the caption with its
// changed mark names it, so that they and Undo (which follows the current folder) are
// about the folder the user sees, not the closed one.
void ShowFolderAfterClose() {
    const Folder* folder = CurrentFolder();
    if (!folder || !gApp.gTreeManager)
        return;
    const QString key = NodeKeys::Folder(folder->iNodeNo);
    if (gApp.gTreeManager->tree().exists(key))
        gApp.gTreeManager->tree().select(key);
    ShowFolderCaption();
}

bool Finish(bool result) {
    if (gWorkspace.gFolderCount() == 0)
        gWorkspace.gMultiFolderFile = false;
    FollowTreeChange(TreeChange::Nodes);
    return result;
}

} // namespace

QString OpenFileFilter() {
    return Filter(gBrand + QStringLiteral(" Linear Vibration Data Files (*.cd3,*.cd5)"), QStringLiteral("*.cd3 *.cd5"));
}

QString SaveFileFilter(bool olderForm) {
    return olderForm ? Filter(gBrand + QStringLiteral(" Linear Vibration Data Files (*.cd3)"), QStringLiteral("*.cd3"))
                     : Filter(gBrand + QStringLiteral(" Linear Vibration Data Files (*.cd5)"), QStringLiteral("*.cd5"));
}

int16_t FolderFromKey(const QString& key) {
    const QStringList parts = key.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int nodeNo = parts.at(1).toInt(&ok);
    return ok ? FolderFromNodeNo(nodeNo) : int16_t(0);
}

void NewFolder() {
    auto& w = gWorkspace;
    if (w.gMultiFolderFile) {
        ShowMessage(QStringLiteral("Error. Please close existing multi-folder tree prior to creating a new tree"),
                    Prompter::Icon::Exclamation);
        return;
    }
    if (!CheckRoomForFolders(1))
        return;
    ++w.gNewFolderCounter;
    const QString name = QStringLiteral("New ") + QString::number(w.gNewFolderCounter);
    if (!gApp.gTreeManager)
        return;
    const int16_t nodeNo = gApp.gTreeManager->CreateFolderBranch(false, name, gPrefs.gDefaultGroupBy);
    if (nodeNo < 0)
        return;
    Folder folder;
    folder.sName = name;
    folder.iNodeNo = nodeNo;
    folder.sGroupBy = gPrefs.gDefaultGroupBy;
    folder.bSaved = false;
    folder.bViewAllModes = true;
    AppendFolder(std::move(folder));
}

bool OpenDataFile() {
    const QString path =
        prompter().openFile(GetResText(kTextOpenDatafile), StartFolder(CurrentFolder()), OpenFileFilter());
    if (path.isEmpty())
        return false;
    return Files().ReadDataFile(path);
}

bool OpenDataFiles(const QStringList& paths) {
    bool all = true;
    for (const QString& path : paths) {
        // The tree shows and later saves to this name: keep it absolute.
        if (!Files().ReadDataFile(QFileInfo(path).absoluteFilePath()))
            all = false;
    }
    return all;
}

bool OpenRecentFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        Files().forgetRecentFile(path);
        ShowMessage(QStringLiteral("The file %1 could not be found. It has been removed from the list of recent files.")
                        .arg(QDir::toNativeSeparators(path)),
                    Prompter::Icon::Exclamation);
        return false;
    }
    return Files().ReadDataFile(path);
}

void LoadRecentFiles(const SettingsStore& store) {
    QStringList paths;
    for (int i = 1; i <= kRecentFileCount; ++i)
        paths << store.text(QStringLiteral("Recent Files"), QStringLiteral("File%1").arg(i));
    Files().setRecentFiles(paths);
}

void SaveRecentFiles(SettingsStore& store) {
    // Every slot is written so that an entry taken off the list is cleared too.
    const QStringList& paths = Files().recentFiles();
    for (int i = 1; i <= kRecentFileCount; ++i)
        store.setValue(QStringLiteral("Recent Files"), QStringLiteral("File%1").arg(i), paths.value(i - 1));
}

bool SaveOrClose(SaveOrCloseMode mode) {
    auto& w = gWorkspace;
    QList<int> folders;
    if (mode == SaveOrCloseMode::CloseAll) {
        for (int i = w.gFolderCount(); i >= 1; --i)
            folders << i;
    } else {
        const QString selected = gApp.gTreeManager ? gApp.gTreeManager->tree().selectedKey() : QString();
        if (!selected.isEmpty())
            w.gCurFolder = FolderFromKey(selected);
        if (!HasCurrentFolder()) {
            if (w.gFolderCount() != 1) {
                ShowMessage(QStringLiteral("Error. Please select Folder"), Prompter::Icon::Exclamation);
                return Finish(false);
            }
            w.gCurFolder = 1;
        }
        folders << w.gCurFolder;
    }

    if ((mode == SaveOrCloseMode::Save || mode == SaveOrCloseMode::SaveAs) && w.gMultiFolderFile) {
        ShowMessage(QStringLiteral("Error. Cannot save a file with multiple folders "), Prompter::Icon::Exclamation);
        return Finish(false);
    }

    for (int index : folders) {
        const Step step = SaveOne(index, mode);
        if (step == Step::Cancelled || step == Step::Failed)
            return Finish(false);
    }

    if (mode == SaveOrCloseMode::Close) {
        const int index = folders.front();
        if (!RemoveFolderNodes(index)) {
            ShowMessage(QStringLiteral("Error. System error failed to delete node from tree"), Prompter::Icon::Critical);
            return Finish(false);
        }
        RemoveFolder(index);
        gApp.gCurNodeKind.clear();
        ShowFolderAfterClose();
    } else if (mode == SaveOrCloseMode::CloseAll) {
        ClearFolders();
        if (gApp.gTreeManager)
            gApp.gTreeManager->tree().clear();
        gApp.gCurNodeKind.clear();
    }
    return Finish(true);
}

bool QueryCloseMainWindow() {
    for (const Folder& f : gWorkspace.gFolders)
        if (!f.bSaved)
            return SaveOrClose(SaveOrCloseMode::CloseAll);
    return true;
}
