/*
 * Shows an AcquireDialogModel and writes the user's input back to it. The menu and column handlers
 * follow one path: readTicks copies the check boxes into the model, the model changes its rows,
 * and refresh rebuilds the widgets from the result. Reading must come first, because refresh
 * throws the old items away. OK and Cancel report to the model and hide the dialog, which ends its
 * exec loop and leaves the outcome in the model.
 */
#include "instruments/ui/frmAcquireMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Item data role for the row's key, which leads readTicks from a list item back to its model row.
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kListMinWidth = 560, kListMinHeight = 260;
} // namespace

// CustomizeWindowHint switches off the default title bar hints, so the title and the close button
// have to be asked for by name.
frmAcquireMain::frmAcquireMain(AcquireDialogModel& model, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(model) {
    setObjectName(QStringLiteral("frmAcquireMain"));
    setWindowTitle(QStringLiteral("Download Data"));
    setModal(true);

    menuBar = new QMenuBar(this);
    mnuSelectMenu = menuBar->addMenu(QStringLiteral("&Select All"));
    mnuClearMenu = menuBar->addMenu(QStringLiteral("&ClearAll"));
    const char* selectTexts[5] = {"&Measurements", "&Hand-Arm Vibration", "&Whole Body Vibration", "&Single",
                                  "&Custom"};
    const char* clearTexts[5] = {"&Measurements", "Hand-Arm Vibration", "&Whole Body Vibration", "&Single",
                                 "&Custom"};
    for (int i = 0; i < 5; ++i) {
        mnuSelect[size_t(i)] = mnuSelectMenu->addAction(QString::fromLatin1(selectTexts[i]));
        mnuSelect[size_t(i)]->setObjectName(QStringLiteral("mnuSelect%1").arg(i));
        // i is captured by value, so each action keeps its own index after the loop ends.
        connect(mnuSelect[size_t(i)], &QAction::triggered, this, [this, i] { mnuSelect_Click(i); });
        mnuClear[size_t(i)] = mnuClearMenu->addAction(QString::fromLatin1(clearTexts[i]));
        mnuClear[size_t(i)]->setObjectName(QStringLiteral("mnuClear%1").arg(i));
        connect(mnuClear[size_t(i)], &QAction::triggered, this, [this, i] { mnuClear_Click(i); });
    }

    lblInstrument = new QLabel(this);
    lblInstrument->setObjectName(QStringLiteral("lblInstrument"));
    lblCaption = new QLabel(QStringLiteral("Select the Measurement(s) you wish to download and click OK"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));

    listHeaders = new QTreeWidget(this);
    listHeaders->setObjectName(QStringLiteral("listHeaders"));
    listHeaders->setRootIsDecorated(false);
    listHeaders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listHeaders->setSortingEnabled(false); // the model orders the rows
    listHeaders->header()->setSectionsClickable(true);
    listHeaders->header()->setStretchLastSection(false);
    listHeaders->setMinimumSize(kListMinWidth, kListMinHeight);
    // The widths are shares of the list's own width, which is only known once it is laid out.
    listHeaders->viewport()->installEventFilter(this);
    connect(listHeaders->header(), &QHeaderView::sectionClicked, this, &frmAcquireMain::listHeaders_ColumnClick);
    // itemChanged also fires for text, flag and data changes, so filling_ stops refresh from
    // reading back a list that is still being built.
    connect(listHeaders, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) {
        if (!filling_)
            readTicks();
    });

    chkMergeFolders = new QCheckBox(QStringLiteral("Merge Folders"), this);
    chkMergeFolders->setObjectName(QStringLiteral("chkMergeFolders"));
    chkCombineLogs = new QCheckBox(QStringLiteral("Combine Logs"), this);
    chkCombineLogs->setObjectName(QStringLiteral("chkCombineLogs"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &frmAcquireMain::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAcquireMain::cmdCancel_Click);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkMergeFolders);
    bottom->addWidget(chkCombineLogs);
    bottom->addStretch();
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(lblInstrument);
    layout->addWidget(lblCaption);
    layout->addWidget(listHeaders);
    layout->addLayout(bottom);

    chkMergeFolders->setChecked(model_.mergeFolders);
    chkCombineLogs->setChecked(model_.combineLogs);
    // The rows must be in the list before its width is worked out below, since that measures their
    // texts.
    refresh();
    // The dialog opens wide enough for every column to show its texts at its share of
    // the list (a cut time reads as another time); the user may still make it narrower.
    listHeaders->setMinimumWidth(std::max(kListMinWidth, listWidthForTexts()));
    adjustSize();
    listHeaders->setMinimumWidth(kListMinWidth);
    if (owner) {
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void frmAcquireMain::refresh() {
    filling_ = true;
    lblInstrument->setText(model_.instrumentLabel);
    lblInstrument->setVisible(model_.instrumentLabelVisible);
    // Entries are hidden, not removed, so the index that each one passes to the model stays the
    // same.
    for (int i = 0; i < 5; ++i) {
        mnuSelect[size_t(i)]->setVisible(model_.selectVisible[size_t(i)]);
        mnuClear[size_t(i)]->setVisible(model_.clearVisible[size_t(i)]);
    }
    QStringList titles;
    for (const auto& c : model_.columns)
        titles << c.title;
    listHeaders->setColumnCount(int(titles.size()));
    listHeaders->setHeaderLabels(titles);
    // Clearing deletes the items, so the row selection is lost with each refresh; ticks survive
    // because they are restored from the model.
    listHeaders->clear();
    for (const auto& r : model_.rows) {
        auto* item = new QTreeWidgetItem(listHeaders, r.texts);
        // A key padded on the left (the record, right-aligned in 16) would show only its
        // blanks in a narrow column: it is shown right-aligned without them.
        for (int c = 0; c < r.texts.size(); ++c)
            if (r.texts[c].startsWith(QLatin1Char(' '))) {
                item->setText(c, r.texts[c].trimmed());
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            }
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, r.checked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, kKeyRole, r.key);
    }
    applyWidths();
    filling_ = false;
}

// Finds the smallest list width at which each visible column's share holds its widest text. A
// column with a 15 percent share whose texts need 120 pixels asks for 120 * 100 / 15 = 800 pixels;
// the largest such demand wins. Columns with no share are hidden and ask for nothing.
int frmAcquireMain::listWidthForTexts() {
    int needed = 0;
    for (int c = 0; c < model_.columns.size(); ++c) {
        const double pct = model_.columns[c].widthPercent;
        if (pct <= 0)
            continue;
        listHeaders->resizeColumnToContents(c); // the shares are applied again once laid out
        const int text = listHeaders->columnWidth(c);
        needed = std::max(needed, int(std::ceil(text * 100.0 / pct)));
    }
    // Room for the frame and a vertical scroll bar: the list is not laid out yet.
    const int frame = 2 * listHeaders->frameWidth() + listHeaders->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // No wider than the screen less the dialog's own frame and margins.
    const QScreen* screen = this->screen();
    // On a screen with 1366 usable pixels the result is capped at 1306, and texts may then be cut
    // after all.
    return screen ? std::min(needed + frame, screen->availableGeometry().width() - 60) : needed + frame;
}

// Turns the model's percentages into pixels of the viewport, which excludes the frame and scroll
// bar. Fractions are cut off, so shares that add up to 100 or less cannot overflow into a
// horizontal scroll bar: 33.3 percent of 555 pixels is 184.8 and becomes 184. A share of zero or
// less hides the column.
void frmAcquireMain::applyWidths() {
    const int width = listHeaders->viewport()->width();
    for (int c = 0; c < model_.columns.size(); ++c) {
        const double pct = model_.columns[c].widthPercent;
        listHeaders->setColumnHidden(c, pct <= 0);
        if (pct > 0)
            listHeaders->setColumnWidth(c, int(width * pct / 100.0));
    }
}

// Matches items to rows by key instead of position. If several rows share a key, they all take the
// tick of the last item with that key.
void frmAcquireMain::readTicks() {
    for (int i = 0; i < listHeaders->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = listHeaders->topLevelItem(i);
        const QString key = item->data(0, kKeyRole).toString();
        for (auto& r : model_.rows)
            if (r.key == key)
                r.checked = item->checkState(0) == Qt::Checked;
    }
}

// No readTicks is needed first: the itemChanged handler has already stored each tick as the user
// made it.
void frmAcquireMain::MarkLogHeader(const QString& key) {
    model_.MarkLogHeader(key);
    refresh();
}

// Ticks and both options are stored before the model is asked. When Ok returns false the dialog
// stays open with the user's input intact.
void frmAcquireMain::cmdOK_Click() {
    readTicks();
    model_.mergeFolders = chkMergeFolders->isChecked();
    model_.combineLogs = chkCombineLogs->isChecked();
    if (model_.Ok())
        hide(); // the download reads the ticks after this
}

// Hiding ends exec without setting a result code, so the caller has to learn of the cancel from
// the model.
void frmAcquireMain::cmdCancel_Click() {
    model_.Cancel();
    hide();
}

// The base version would hide the dialog without telling the model, and the download could not
// tell Escape from OK.
void frmAcquireMain::reject() { cmdCancel_Click(); }

// QDialog::closeEvent is left out on purpose: it calls reject, which would run the model's Cancel
// a second time.
void frmAcquireMain::closeEvent(QCloseEvent* event) {
    model_.Cancel();
    event->accept();
    hide();
}

// The index is the entry's place in the menu, 0 to 4, and means the same kind of log in both
// menus; the flag passed on tells ticking from clearing.
void frmAcquireMain::mnuSelect_Click(int index) {
    readTicks();
    model_.SelectMenu(index, true);
    refresh();
}

void frmAcquireMain::mnuClear_Click(int index) {
    readTicks();
    model_.SelectMenu(index, false);
    refresh();
}

// The header reports the logical column, which counts hidden ones too, so it can be used as an
// index into the model's columns.
void frmAcquireMain::listHeaders_ColumnClick(int column) {
    readTicks();
    model_.ColumnClick(column);
    refresh();
}

// The viewport can change width while the dialog keeps its size, for example when the vertical
// scroll bar appears, so its own resize events are followed too. They are observed and passed on,
// not consumed.
bool frmAcquireMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == listHeaders->viewport() && event->type() == QEvent::Resize)
        applyWidths();
    return QDialog::eventFilter(watched, event);
}

void frmAcquireMain::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    applyWidths();
}
