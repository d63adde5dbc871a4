/*
 * Connects the File menu's actions to the file commands and adds the submenu of recent files.
 * InstallFileCommands does the wiring and ends by calling InstallRecentFiles, whose fill step
 * rebuilds the submenu from the file manager's list.
 */
#include "files/ui/FileMenu.h"

#include "core/ui/WindowView.h"
#include "files/FileCommands.h"

#include "core/AppState.h"
#include "files/FileManager.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

void InstallFileCommands(WindowView& w) {
    QObject::connect(w.mnuFileNew, &QAction::triggered, &w, [] { NewFolder(); });
    QObject::connect(w.mnuFileOpen, &QAction::triggered, &w, [] { OpenDataFile(); });
    QObject::connect(w.mnuFileSave, &QAction::triggered, &w, [] { SaveOrClose(SaveOrCloseMode::Save); });
    QObject::connect(w.mnuFileSaveAs, &QAction::triggered, &w, [] { SaveOrClose(SaveOrCloseMode::SaveAs); });
    QObject::connect(w.mnuFileClose, &QAction::triggered, &w, [] { SaveOrClose(SaveOrCloseMode::Close); });
    QObject::connect(w.mnuFileCloseAll, &QAction::triggered, &w, [] { SaveOrClose(SaveOrCloseMode::CloseAll); });
    w.queryClose = [] { return QueryCloseMainWindow(); };
    InstallRecentFiles(w);
}

void InstallRecentFiles(WindowView& w) {
    auto* file = w.findChild<QMenu*>(QStringLiteral("mnuFile"));
    if (!file)
        return;
    auto* recent = new QMenu(QStringLiteral("Recent &Files"), file);
    recent->setObjectName(QStringLiteral("mnuFileRecent"));
    recent->setToolTipsVisible(true);
    // Both insertions go before Exit, so the order is the submenu, a separator, then Exit.
    file->insertMenu(w.mnuFileExit, recent);
    file->insertSeparator(w.mnuFileExit);
    // Filled each time it opens, so it always shows the list as it is now.
    auto fill = [recent] {
        recent->clear();
        const QStringList paths = gApp.gFileManager ? gApp.gFileManager->recentFiles() : QStringList();
        for (int i = 0; i < paths.size(); ++i) {
            const QString path = paths[i];
            QAction* a = recent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
            a->setToolTip(QDir::toNativeSeparators(path));
            a->setStatusTip(a->toolTip());
            // The path is captured by value, because clear() deletes this action and the list may
            // have changed by the time it is triggered.
            QObject::connect(a, &QAction::triggered, recent, [path] { OpenRecentFile(path); });
        }
        recent->setEnabled(!paths.isEmpty());
    };
    // The parent menu's opening must refresh the list too: a submenu disabled while the list was
    // empty cannot be opened, so its own signal alone would never enable it again.
    QObject::connect(file, &QMenu::aboutToShow, recent, fill);
    QObject::connect(recent, &QMenu::aboutToShow, recent, fill);
    fill();
}
