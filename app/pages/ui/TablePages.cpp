#include "pages/ui/TablePages.h"

#include "core/AppState.h"
#include "core/Shell.h"
#include "core/ui/WindowView.h"
#include "pages/ui/TablePage.h"

#include <QAction>
#include <QMenu>

namespace {
// Shows one of the pages, recomputed from its sources and the criteria in force.
void Show(WindowView& w, TablePage* page, int view) {
    page->refresh();
    gApp.gView = static_cast<int16_t>(view);
    w.showPage(view);
    w.UpdateStatusText(QStringLiteral(" "));
}
} // namespace

void InstallTablePages(WindowView& w, const QList<TablePageEntry>& pages) {
    QMenu* view = w.findChild<QMenu*>(QStringLiteral("mnuView"));
    view->addSeparator();
    for (const TablePageEntry& e : pages) {
        w.setPage(e.view, e.page);
        w.setPagePrints(e.page);
        auto* show = new QAction(e.menuText, &w);
        show->setObjectName(QString::fromLatin1(e.action));
        view->addAction(show);
        QObject::connect(show, &QAction::triggered, &w, [&w, e] { Show(w, e.page, e.view); });
        w.addHomeTile(e.title, e.subtitle, e.title, show);
    }
    const auto shown = [&w, pages]() -> TablePage* {
        for (const TablePageEntry& e : pages)
            if (w.shownPage() == e.view)
                return e.page;
        return nullptr;
    };
    // The toolbar's Copy and File > Print act on the page shown.
    QObject::connect(w.tbCopy, &QAction::triggered, &w, [shown] {
        if (TablePage* page = shown())
            page->copyToClipboard();
    });
    QObject::connect(w.mnuFilePrint, &QAction::triggered, &w, [shown] {
        if (TablePage* page = shown())
            page->print();
    });
    gShell.tablePageFollowsFolders = [shown] {
        if (TablePage* page = shown())
            page->foldersChanged();
    };
    // A page shown while logs go into the archive follows them at once.
    QObject::connect(&w, &WindowView::archiveChanged, &w, [shown] {
        if (TablePage* page = shown())
            page->refresh();
    });
    // The settings dialog lays the window out for the tree's selection; a page that was
    // shown comes back with the criteria just chosen.
    QObject::connect(w.mnuViewOptions, &QAction::triggered, &w, [&w, pages] {
        for (const TablePageEntry& e : pages)
            if (gApp.gView == e.view)
                Show(w, e.page, e.view);
    });
}
