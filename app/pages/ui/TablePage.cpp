#include "pages/ui/TablePage.h"

#include "core/Identity.h"
#include "model/Records.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

void TablePage::copyToClipboard() const {
    QApplication::clipboard()->setText(tableText());
}

void TablePage::addCopyAndPrint(QBoxLayout* row) {
    auto* copy = new QPushButton(tr("Copy"), this);
    copy->setObjectName(QStringLiteral("cmdCopy"));
    auto* print = new QPushButton(tr("Print..."), this);
    print->setObjectName(QStringLiteral("cmdPrint"));
    row->addWidget(copy);
    row->addWidget(print);
    connect(copy, &QPushButton::clicked, this, &TablePage::copyToClipboard);
    connect(print, &QPushButton::clicked, this, &TablePage::printRequested);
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
    t->sortByColumn(-1, Qt::AscendingOrder);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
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
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !view_->currentIndex().isValid())
            return false;
        chosen_(view_->currentIndex().row());
        return true;
    }

private:
    QTableView* view_;
    std::function<void(int)> chosen_;
};
} // namespace

void OnRowChosen(QTableView* view, std::function<void(int row)> chosen) {
    view->installEventFilter(new EnterKey(view, chosen));
    QObject::connect(view, &QAbstractItemView::doubleClicked, view,
                     [chosen](const QModelIndex& i) { chosen(i.row()); });
}
