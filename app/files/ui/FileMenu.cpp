#include "files/ui/FileMenu.h"

#include "shell/ui/frmMain.h"
#include "files/FileCommands.h"

#include <QAction>

void InstallFileCommands(frmMain& w) {
    QObject::connect(w.mnuFileNew, &QAction::triggered, &w, [] { NewFolder(); });
    QObject::connect(w.mnuFileOpen, &QAction::triggered, &w, [] { OpenDataFile(); });
    QObject::connect(w.mnuFileSave, &QAction::triggered, &w, [] { SaveOrClose(SaveOrCloseMode::Save); });
    QObject::connect(w.mnuFileSaveAs, &QAction::triggered, &w, [] { SaveOrClose(SaveOrCloseMode::SaveAs); });
    QObject::connect(w.mnuFileClose, &QAction::triggered, &w, [] { SaveOrClose(SaveOrCloseMode::Close); });
    QObject::connect(w.mnuFileCloseAll, &QAction::triggered, &w, [] { SaveOrClose(SaveOrCloseMode::CloseAll); });
    w.queryClose = [] { return QueryCloseMainWindow(); };
}
