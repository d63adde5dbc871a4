/*
 * Gives the table pages their shared actions and builds the views they show. Copy, Print and
 * Export ask the page for its table or report at the moment they run, so they work on its current
 * contents. Reads of the archive go through a list of numbered lines that is filled as lines are
 * asked for, and busy() looks over that same list. The free functions do not touch a page's state,
 * so other widgets can use them too.
 */
#include "pages/ui/TablePage.h"

#include "archive/ArchiveQueryJob.h"
#include "core/Identity.h"
#include "core/Prompter.h"
#include "export/ui/TableExportButton.h"
#include "model/Records.h"
#include "print/PrintManager.h"
#include "print/ui/PrintCommands.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPrinter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

QString TablePage::tableText() const {
    return TabText(shownTable(), QStringLiteral("\r\n"));
}

void TablePage::copyToClipboard() const {
    QApplication::clipboard()->setText(tableText());
}

bool TablePage::print() {
    return PrintTableWithDialog(this, report());
}

bool TablePage::busy() const {
    for (const ArchiveQueries* q : queries_)
        if (q->busy())
            return true;
    return false;
}

ArchiveQueries& TablePage::queries(int line) {
    while (queries_.size() <= line)
        queries_.append(new ArchiveQueries(this));
    return *queries_[line];
}

// Goes through queries(), so naming a line that was never used creates it first instead of
// indexing past the end.
void TablePage::cancelQueries(std::initializer_list<int> lines) {
    for (int line : lines)
        queries(line).cancel();
}

void TablePage::addTableButtons(QBoxLayout* row) {
    auto* copy = new QPushButton(tr("Copy"), this);
    copy->setObjectName(QStringLiteral("cmdCopy"));
    auto* print = new QPushButton(tr("Print..."), this);
    print->setObjectName(QStringLiteral("cmdPrint"));
    row->addWidget(copy);
    row->addWidget(print);
    connect(copy, &QPushButton::clicked, this, &TablePage::copyToClipboard);
    connect(print, &QPushButton::clicked, this, &TablePage::print);
    // The table is built inside the callback, so the export takes the rows as they are then, not
    // as they were when the button was made.
    AddExportButton(this, row, [this] { return exportTable(); });
}

bool PrintTableWithDialog(QWidget* parent, const TableReport& report) {
    QPrinter printer(QPrinter::HighResolution);
    if (!ChoosePrinter(printer, parent, false))
        return false;
    // The report is captured by reference, so the callback must not be kept beyond this call.
    return PrintReportOn(printer, [&report](ReportPrinter& p, PrintManager& pm) {
        return PrintTableReport(pm, p, report, prompter());
    });
}

QString ModeTitle(int mode) {
    return ModeLongName(mode).trimmed();
}

void AddModeChoices(QComboBox* box) {
    box->addItem(ModeTitle(ModeHAV), int(ModeHAV));
    box->addItem(ModeTitle(ModeWBV), int(ModeWBV));
}

QTableView* MakeSortedTable(QWidget* parent, const QString& name, QSortFilterProxyModel* proxy) {
    auto* t = new QTableView(parent);
    t->setObjectName(name);
    t->setModel(proxy);
    t->setSortingEnabled(true);
    // Column -1 means no sort column: the rows keep the source model's order until a header is
    // clicked. It has to follow setSortingEnabled(true), which itself sorts by the header's
    // current section.
    t->sortByColumn(-1, Qt::AscendingOrder);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    // The row height follows the font: a font 16 pixels high gives rows of 24.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 8);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->setAlternatingRowColors(true);
    return t;
}

namespace {
class EnterKey : public QObject {
public:
    EnterKey(QTableView* view, std::function<void(int)> chosen)
        : QObject(view), view_(view), chosen_(std::move(chosen)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Without a current row, as in an empty table, the key goes on to the view.
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !view_->currentIndex().isValid())
            return false;
        chosen_(view_->currentIndex().row());
        // Swallows the key, so that the view does not act on it as well.
        return true;
    }

private:
    QTableView* view_;
    std::function<void(int)> chosen_;
};
} // namespace

// The row passed on is one of the sorted view, so a caller that needs the source row must map it
// through the proxy. The callback is copied into both the key filter and the connection, and both
// last as long as the view; whatever it captures must live that long.
void OnRowChosen(QTableView* view, std::function<void(int row)> chosen) {
    view->installEventFilter(new EnterKey(view, chosen));
    QObject::connect(view, &QAbstractItemView::doubleClicked, view,
                     [chosen](const QModelIndex& i) { chosen(i.row()); });
}
