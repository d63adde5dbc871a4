/*
 * Brings the program up, runs it and saves its window state at the end. Main parses the arguments
 * and gives StartApplication a load step, which reads the settings store into the window before it
 * is shown. With --check the files are opened and listed on stdout and the window settings are not
 * written back; otherwise the event loop runs and the window's closing signal stores them. The
 * file manager and the window's prompter are function-local statics, so they outlive the window
 * and the pointers handed out stay valid.
 */
#include "shell/ui/Startup.h"

#include "core/AppState.h"
#include "core/Identity.h"
#include "core/Preferences.h"
#include "core/SettingsStore.h"
#include "core/Shell.h"
#include "core/Twips.h"
#include "core/ui/QtPrompter.h"
#include "files/FileCommands.h"
#include "files/FileManager.h"
#include "model/CommandState.h"
#include "model/TreeFollow.h"
#include "model/FolderTable.h"
#include "shell/ui/frmMain.h"
#include "shell/ui/frmSplash.h"

#include <QApplication>
#include <algorithm>
#include <QEventLoop>
#include <QIcon>
#include <QScreen>
#include <QToolBar>
#include <QTextStream>
#include <QTimer>

namespace {
constexpr int kSplashPauseMs = 3000;

FileManager& TheFileManager() {
    static FileManager manager;
    return manager;
}

QtPrompter& ThePrompter() {
    static QtPrompter prompter;
    return prompter;
}

// --check runs without anyone at the screen: messages go to stderr and every question
// is declined.
class ConsolePrompter : public Prompter {
public:
    // Picks the answer that declines for the buttons offered: OK when there is nothing to refuse,
    // No for YesNo, and Cancel for every other set.
    Answer message(const QString& text, Buttons buttons, Icon, const QString&) override {
        QTextStream(stderr) << text << '\n';
        return buttons == Buttons::OK ? Answer::OK : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};
} // namespace

std::unique_ptr<frmMain> StartApplication(int splashPauseMs, const std::function<void(frmMain&)>& load) {
    QApplication::setApplicationName(gAppName);
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tremora/tree/Instrument.svg")));

    auto splash = std::make_unique<frmSplash>();
    splash->show();
    // No event loop runs yet, so the splash is painted at once and the pending events handled
    // here; otherwise it could stay blank while the window is built.
    splash->repaint();
    QCoreApplication::processEvents();

    gApp.gFileManager = &TheFileManager();
    gWorkspace.gNewFolderCounter = 0;
    gApp.gOptionsMode = 0;
    gApp.gOptionsOutput = 0;
    gApp.gChartComboEvents = true;

    auto window = std::make_unique<frmMain>(); // creates the TreeManager over its tree
    ThePrompter().setOwner(window.get());
    setPrompter(&ThePrompter());
    window->setWindowIcon(QApplication::windowIcon());
    if (load)
        load(*window);
    window->setWindowTitle(gAppTitle);
    FollowTreeChange(TreeChange::Nodes);

    if (splashPauseMs > 0) {
        // A local event loop rather than a sleep, so the splash still repaints during the pause. A
        // pause of 0, as --check passes, skips it.
        QEventLoop pause;
        QTimer::singleShot(splashPauseMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
    splash->close();
    window->showMaximized();
    return window;
}

void RestoreMainWindowSettings(frmMain& window, SettingsStore& store) {
    QSizeF screen; // the desktop's extent, which a stored position may not stray far from
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        // QRect::right() is the last pixel inside, hence the + 1: a desktop 1920 pixels wide from
        // 0 has right() 1919 and gives 1920 pixels, or 28800 twips at 15 to the pixel.
        const QRect all = s->virtualGeometry();
        screen = QSizeF(PixelsToTwips(all.right() + 1), PixelsToTwips(all.bottom() + 1));
    }
    const WindowGeometry g = ReadWindowGeometry(store, screen);
    window.setGeometry(TwipsToPixels(g.left), TwipsToPixels(g.top), TwipsToPixels(g.width),
                       TwipsToPixels(g.height));
    // The stored splitter is measured from the same origin as the window's left edge, so that edge
    // is taken off: left 1500 and splitter 5400 give a tree 3900 twips wide.
    // StoreMainWindowSettings adds it back.
    if (!g.splitterStored)
        window.useDefaultSplitter();
    else
        window.setSplitterPosition(g.splitter - g.left);
    const MainWindowSettings s = ReadMainWindowSettings(store);
    window.tbToolBar->setVisible(s.toolbar);
    window.mnuViewToolbar->setChecked(s.toolbar);
    LoadPreferences(store, s.storedVersion, ProgramVersionText());
    LoadRecentFiles(store);
    const QString problem = store.loadProblem();
    if (!problem.isEmpty())
        CallShell(gShell.setStatusText, problem);
}

void StoreMainWindowSettings(frmMain& window, SettingsStore& store) {
    // What could not be read is not replaced with defaults.
    if (!store.loadProblem().isEmpty())
        return;
    // The normal geometry is the unmaximised one, so closing a maximised window keeps the size it
    // would be restored to.
    const QRect r = window.normalGeometry();
    WindowGeometry g;
    g.left = PixelsToTwips(r.left());
    g.top = PixelsToTwips(r.top());
    g.width = PixelsToTwips(r.width());
    g.height = PixelsToTwips(r.height());
    g.splitter = g.left + window.splitterPosition();
    WriteWindowGeometry(store, g, window.isMinimized());
    WriteMainWindowSettings(store, !window.tbToolBar->isHidden());
    SaveRecentFiles(store);
    SavePreferences(store); // syncs the store
}

// The program name is skipped. What is not a known option counts as a file, and so does everything
// after "--": "--check a -- --check" sets check and gives the files "a" and "--check".
CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    bool options = true;
    for (const QString& a : arguments.mid(1)) {
        if (options && a == QLatin1String("--"))
            options = false;
        else if (options && a == QLatin1String("--check"))
            line.check = true;
        else
            line.files << a;
    }
    return line;
}

int Main() {
    const CommandLine line = ParseCommandLine(QCoreApplication::arguments());
    // Declared before the window so that it is destroyed after it: the closing handler below holds
    // a reference to it.
    IniSettingsStore store;
    auto window = StartApplication(line.check ? 0 : kSplashPauseMs,
                                   [&store](frmMain& w) { RestoreMainWindowSettings(w, store); });
    if (line.check) {
        // Installation smoke check: open the files, list the open folders, leave without
        // touching the stored settings.
        ConsolePrompter console;
        setPrompter(&console);
        const bool opened = OpenDataFiles(line.files);
        QTextStream out(stdout);
        for (const Folder& f : gWorkspace.gFolders)
            out << f.sName << '\t' << f.sFileName << '\n';
        // The console prompter is a local, so it is taken out before it goes out of scope.
        setPrompter(nullptr);
        return opened ? 0 : 1;
    }
    QObject::connect(window.get(), &frmMain::windowClosing, [&store, w = window.get()] { StoreMainWindowSettings(*w, store); });
    // After the window is up, so that a message about a damaged file has its owner.
    if (!line.files.isEmpty())
        QTimer::singleShot(0, window.get(), [files = line.files] { OpenDataFiles(files); });
    const int rc = QApplication::exec();
    // Detached before the window, which is the prompter's owner, is destroyed on return.
    setPrompter(nullptr);
    return rc;
}
