#pragma once
// The help window: the contents of the shipped help pages on the left, the chosen page on
// the right. Links between pages stay in the window; web and mail links go to the desktop.

#include "help/HelpFiles.h"

#include <QWidget>

class QListWidget;
class QTextBrowser;

class frmHelp : public QWidget {
    Q_OBJECT
public:
    frmHelp(const QString& helpFolder, QWidget* owner);

    QListWidget* lstContents = nullptr;
    QTextBrowser* txtPage = nullptr;

    // Shows the table of contents' first page.
    void showContents();
    void showPage(int index);

private:
    QString folder_;
    QList<HelpPage> pages_;
};
