/*
 * Connects the help actions to their work and passes files and addresses to the desktop services.
 * Each handler captures copies of what it needs, so the caller's HelpDesktop need not outlive the
 * installing call. Opens started from the menu go through OpenOrSay or OpenManual, which report
 * failure to the user.
 */
#include "help/ui/HelpCommands.h"

#include "core/Prompter.h"
#include "core/TextTable.h"
#include "help/ui/frmAbout.h"
#include "help/ui/frmHelp.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

bool OpenDocument(const QString& target) {
    const QString text = target.isEmpty() ? GetResText(5002) : target;
    // A path goes through fromLocalFile so that characters such as "#" stay part of the name;
    // fromUserInput adds the scheme that a bare web address lacks.
    const QUrl url = QDir::isAbsolutePath(text) ? QUrl::fromLocalFile(text) : QUrl::fromUserInput(text);
    return QDesktopServices::openUrl(url);
}

void ShowHelpContents(QWidget* owner, const QString& helpFolder) {
    if (helpFolder.isEmpty()) {
        ShowMessage(QStringLiteral("Unable to display  help."), Prompter::Icon::Information,
                    owner ? owner->window()->windowTitle() : QString());
        return;
    }
    // One help window; asking again brings it to the front.
    static QPointer<frmHelp> shown;
    // The window deletes itself on close, which resets the QPointer. A different owner gets a new
    // window; for the same owner the open window stays as it is and helpFolder is not used.
    if (!shown || shown->parentWidget() != owner) {
        if (shown)
            shown->close();
        shown = new frmHelp(helpFolder, owner);
        shown->showContents();
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void InstallHelpCommands(QWidget* owner, const HelpActions& actions, HelpDesktop desktop) {
    if (!desktop.open)
        desktop.open = OpenDocument;
    // The owner is the context object of the connections below, so they end with it.
    const QString programDir = QCoreApplication::applicationDirPath();
    if (actions.contents)
        QObject::connect(actions.contents, &QAction::triggered, owner,
                         [owner, programDir] { ShowHelpContents(owner, HelpFolder(programDir)); });
    if (actions.connect)
        QObject::connect(actions.connect, &QAction::triggered, owner,
                         [desktop] { OpenOrSay(desktop, QString()); });
    if (actions.products)
        QObject::connect(actions.products, &QAction::triggered, owner,
                         [desktop] { OpenOrSay(desktop, QString()); });
    // exec blocks until the box closes, so it can live on the stack.
    if (actions.about)
        QObject::connect(actions.about, &QAction::triggered, owner, [owner, desktop] {
            frmAbout about(owner, [desktop](const QString& target) { OpenOrSay(desktop, target); });
            about.exec();
        });
    if (actions.manual)
        QObject::connect(actions.manual, &QAction::triggered, owner,
                         [desktop, programDir] { OpenManual(desktop, ManualFile(programDir)); });
}
