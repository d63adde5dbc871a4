/*
 * Builds the settings dialog in code, fills it from gPrefs and hands the user's choices back when
 * OK is pressed. The constructor creates the four tab pages, localises their captions and then
 * loads the values, an order that matters because loading writes into widgets the pages create.
 * The field lists and criteria are worked on in editor_, and the widgets are redrawn from it after
 * an edit. The other settings stay in their widgets until pressOK collects them. gPrefs is passed
 * for change in one place, after the criteria have been accepted, so Cancel leaves it alone.
 */
#include "core/ui/frmOptions.h"

#include "core/AppState.h"
#include "core/FieldCatalogue.h"
#include "core/Prompter.h"
#include "core/TextTable.h"
#include "core/Twips.h"
#include "core/ui/Localise.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// The position of the Criteria page in the constructor's addTab order; inserting a tab before it
// means changing this too.
constexpr int kCriteriaTab = 3;

// The order counts: loadValues and chooseLists exchange the row index of these entries with the
// editor as its mode, and those of kOutputEntries as its output.
const char* const kModeEntries[kFieldSetCount] = {"Hand-Arm Vibration", "Whole Body Vibration", "Single Axis", "Custom",
                                                  "VDV"};
const char* const kOutputEntries[kFieldOutputCount] = {"Screen", "Clipboard", "Print"};
const char* const kCriteriaLabels[4] = {"RMS Action Value:", "RMS Limit Value:", "VDV Action Value:", "VDV Limit Value:"};

// Gives back the same pointer with its own type, so a widget can be created, named and stored in
// one expression.
template <typename T> T* Named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// entries must hold at least count strings, as the loop has no other end mark.
QComboBox* ListBox(const char* name, const char* const* entries, int count, QWidget* parent) {
    auto* cb = Named(new QComboBox(parent), name);
    for (int i = 0; i < count; ++i)
        cb->addItem(QString::fromLatin1(entries[i]));
    return cb;
}
} // namespace

frmOptions::frmOptions(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmOptions"));
    setProperty("tag", QStringLiteral("1059"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Twips depend on the logical dpi set at start-up. At 96 dpi, with 15 twips to a pixel, this
    // is 478 by 548 pixels.
    setFixedSize(TwipsToPixels(7170), TwipsToPixels(8220));

    tabs = Named(new QTabWidget(this), "tabOptions");
    tabs->addTab(buildGeneral(), QStringLiteral("General"));
    tabs->addTab(buildFields(), QStringLiteral("Fields"));
    tabs->addTab(buildDisplay(), QStringLiteral("Display"));
    tabs->addTab(buildCriteria(), QStringLiteral("Criteria"));

    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    // The caption is a text id until LocaliseForm puts the text in its place.
    cmdCancel = Named(new QPushButton(QStringLiteral("1065"), this), "cmdCancel");
    cmdCancel->setProperty("tag", QStringLiteral("1065"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    // A push button in a dialog is auto-default unless told otherwise, and would take the Enter
    // key from OK while it has the focus.
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::pressOK);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject); // Esc also rejects

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    tabs->setCurrentIndex(0);
    // Has to follow the building of the pages, since it works on the widgets that exist when it is
    // called.
    LocaliseForm(this, true);
    loadValues();
}

// The page is made without a parent, like those of the other tab builders; addTab then takes it
// over, and its child widgets go with it.
QWidget* frmOptions::buildGeneral() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    auto* program = Named(new QGroupBox(QStringLiteral("Program Options"), page), "frameProgram");
    auto* pf = new QFormLayout(program);
    cbGroupBy = ListBox("cbGroupBy", kGroupByEntries, 5, program);
    pf->addRow(QStringLiteral("Group Downloaded Data By:"), cbGroupBy);
    v->addWidget(program);

    auto* company = Named(new QGroupBox(QStringLiteral("Company Options"), page), "frameCompany");
    auto* cg = new QGridLayout(company);
    txtCompany = Named(new QLineEdit(company), "txtCompany");
    txtCompany->setMaxLength(30);
    txtLogo = Named(new QLineEdit(company), "txtLogo");
    cmdBrowse1 = Named(new QPushButton(QStringLiteral("Browse"), company), "cmdBrowse1");
    cg->addWidget(new QLabel(QStringLiteral("Company Name:"), company), 0, 0);
    cg->addWidget(txtCompany, 0, 1, 1, 2);
    cg->addWidget(new QLabel(QStringLiteral("Logo File:"), company), 1, 0);
    cg->addWidget(txtLogo, 1, 1);
    cg->addWidget(cmdBrowse1, 1, 2);
    connect(cmdBrowse1, &QPushButton::clicked, this, &frmOptions::browseLogo);
    v->addWidget(company);

    auto* folders = Named(new QGroupBox(QStringLiteral("Working Directories"), page), "frameDirectories");
    auto* fg = new QGridLayout(folders);
    txtDataDir = Named(new QLineEdit(folders), "txtDataDir");
    txtImageDir = Named(new QLineEdit(folders), "txtImageDir");
    // The limit holds for text set by code as well as for typing.
    txtDataDir->setMaxLength(100);
    txtImageDir->setMaxLength(100);
    cmdBrowse2 = Named(new QPushButton(QStringLiteral("Browse"), folders), "cmdBrowse2");
    fg->addWidget(new QLabel(QStringLiteral("Files:"), folders), 0, 0);
    fg->addWidget(txtDataDir, 0, 1);
    fg->addWidget(new QLabel(QStringLiteral("Images:"), folders), 1, 0);
    fg->addWidget(txtImageDir, 1, 1);
    // One button spans both rows and serves both boxes; browseFolder picks the box by the focus
    // that eventFilter last noted.
    fg->addWidget(cmdBrowse2, 0, 2, 2, 1, Qt::AlignVCenter);
    txtDataDir->installEventFilter(this);
    txtImageDir->installEventFilter(this);
    connect(cmdBrowse2, &QPushButton::clicked, this, &frmOptions::browseFolder);
    v->addWidget(folders);

    auto* days = Named(new QGroupBox(QStringLiteral("Worker Exposure"), page), "frameDays");
    auto* df = new QFormLayout(days);
    tmDayStart = Named(new QTimeEdit(days), "tmDayStart");
    tmDayStart->setDisplayFormat(QStringLiteral("HH:mm"));
    tmDayStart->setToolTip(QStringLiteral("A log belongs to the working day it starts in (night shifts)"));
    df->addRow(QStringLiteral("Working day starts at:"), tmDayStart);
    v->addWidget(days);

    // The serial port is found by the search; the choice stays for the preference only.
    frameComm = Named(new QGroupBox(QStringLiteral("Communication Options"), page), "frameComm");
    auto* sf = new QFormLayout(frameComm);
    cbSerial = Named(new QComboBox(frameComm), "cbSerial");
    // The port number travels as item data, which pressOK reads, so the caption can change freely.
    for (int port = 1; port <= 4; ++port)
        cbSerial->addItem(QStringLiteral("COM %1").arg(port), port);
    sf->addRow(QStringLiteral("Download from Serial Port:"), cbSerial);
    v->addWidget(frameComm);
    // Hidden rather than left out, because loadValues and pressOK still use cbSerial.
    frameComm->hide();

    v->addStretch();
    return page;
}

// The page holds no list logic of its own: each button names an OptionsEditor operation, and
// runEditor carries it out and redraws the boxes.
QWidget* frmOptions::buildFields() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    cbMode = ListBox("cbMode", kModeEntries, kFieldSetCount, page);
    cbFormat = ListBox("cbFormat", kOutputEntries, kFieldOutputCount, page);
    auto* choices = new QHBoxLayout;
    choices->addWidget(cbMode, 3);
    choices->addWidget(cbFormat, 2);
    g->addLayout(choices, 0, 0, 1, 3);

    listAvailable = Named(new QListWidget(page), "listAvailable");
    listCurrent = Named(new QListWidget(page), "listCurrent");
    g->addWidget(new QLabel(QStringLiteral("Available Fields:"), page), 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Current Fields:"), page), 1, 2);
    g->addWidget(listAvailable, 2, 0);
    g->addWidget(listCurrent, 2, 2);

    cmdAdd = Named(new QPushButton(QStringLiteral("Add >>"), page), "cmdAdd");
    cmdRemove = Named(new QPushButton(QStringLiteral("<< Remove"), page), "cmdRemove");
    cmdMoveUp = Named(new QPushButton(QStringLiteral("Move Up"), page), "cmdMoveUp");
    cmdMoveDown = Named(new QPushButton(QStringLiteral("Move Down"), page), "cmdMoveDown");
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdAdd, cmdRemove, cmdMoveUp, cmdMoveDown}) {
        // Keeps Enter for the OK button while one of these has the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    g->addLayout(buttons, 2, 1);

    chkVS = Named(new QCheckBox(QStringLiteral("Use Vector Sum to Calculate Exposure Points?"), page), "chkVS");
    g->addWidget(chkVS, 3, 0, 1, 3);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(2, 1);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { runEditor(&OptionsEditor::add); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { runEditor(&OptionsEditor::remove); });
    connect(cmdMoveUp, &QPushButton::clicked, this, [this] { runEditor(&OptionsEditor::moveUp); });
    connect(cmdMoveDown, &QPushButton::clicked, this, [this] { runEditor(&OptionsEditor::moveDown); });
    // activated fires for a choice by the user only, so the setCurrentIndex calls in loadValues do
    // not start chooseLists.
    connect(cbMode, &QComboBox::activated, this, &frmOptions::chooseLists);
    connect(cbFormat, &QComboBox::activated, this, &frmOptions::chooseLists);
    return page;
}

QWidget* frmOptions::buildDisplay() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* chart = Named(new QGroupBox(QStringLiteral("Graph Chart Options"), page), "frameChart");
    auto* f = new QFormLayout(chart);
    sliderWidth = Named(new QSlider(Qt::Horizontal, chart), "sliderWidth");
    sliderWidth->setRange(kLineWidthMin, kLineWidthMax);
    sliderWidth->setPageStep(1);
    sliderWidth->setTickPosition(QSlider::TicksBelow);
    sliderWidth->setTickInterval(1);
    auto* value = Named(new QLabel(chart), "lblLineWidth");
    // Room for two digits and 4 pixels more, so the slider keeps its length if the number goes
    // from one digit to two.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("10")) + 4);
    connect(sliderWidth, &QSlider::valueChanged, value, [value](int v) { value->setNum(v); });
    // valueChanged reports later changes only; the label needs its first number set by hand.
    value->setNum(sliderWidth->value());
    auto* row = new QHBoxLayout;
    row->addWidget(sliderWidth, 1);
    row->addWidget(value);
    f->addRow(QStringLiteral("Chart Line Width:"), row);
    v->addWidget(chart);
    v->addStretch();
    return page;
}

// Boxes are numbered in the order they are made: 0 and 1 for hand-arm, 2 to 5 for whole body, 6 to
// 9 for custom. The same number indexes txtCriteria and editor_.criteria, so moving a row here
// would show and store its value under another label.
QWidget* frmOptions::buildCriteria() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    auto* units = Named(new QGroupBox(QStringLiteral("Units"), page), "frameUnits");
    auto* uf = new QFormLayout(units);
    cbDisplayUnits = ListBox("cbDisplayUnits", kDisplayUnitEntries, 4, units);
    cbdBReferenceValue = ListBox("cbdBReferenceValue", kDbReferenceEntries, 2, units);
    uf->addRow(QStringLiteral("Display Units:"), cbDisplayUnits);
    uf->addRow(QStringLiteral("dB Reference Value:"), cbdBReferenceValue);
    v->addWidget(units);
    // currentIndexChanged also fires when code sets the index, which is why loadValues blocks
    // these two combos while it fills them.
    connect(cbDisplayUnits, &QComboBox::currentIndexChanged, this, &frmOptions::showCriteria);
    connect(cbdBReferenceValue, &QComboBox::currentIndexChanged, this, &frmOptions::showCriteria);

    // Makes one criterion box and files it under its number. The number is captured by value, so
    // each box reports its own edits.
    auto box = [this](int i, QWidget* parent) {
        auto* t = new QLineEdit(parent);
        t->setObjectName(QStringLiteral("txtCriteria%1").arg(i));
        txtCriteria[size_t(i)] = t;
        // textEdited fires for typing only, so filling the boxes is never taken for input.
        connect(t, &QLineEdit::textEdited, this, [this, i] { criterionEdited(i); });
        return t;
    };
    auto* hav = Named(new QGroupBox(QStringLiteral("Hand Arm Vibration"), page), "frameHav");
    auto* hf = new QFormLayout(hav);
    hf->addRow(QStringLiteral("Action Value:"), box(0, hav));
    hf->addRow(QStringLiteral("Limit Value:"), box(1, hav));
    v->addWidget(hav);

    frameWbv = Named(new QGroupBox(QStringLiteral("Whole Body Vibration"), page), "frameWbv");
    frameCustom = Named(new QGroupBox(QStringLiteral("Custom"), page), "frameCustom");
    // Runs on across both frames: the four labels take 2 to 5 in the first and 6 to 9 in the
    // second.
    int next = 2;
    for (QGroupBox* frame : {frameWbv, frameCustom}) {
        auto* f = new QFormLayout(frame);
        for (const char* label : kCriteriaLabels)
            f->addRow(QString::fromLatin1(label), box(next++, frame));
        v->addWidget(frame);
    }
    v->addWidget(buildUncertainty(page));
    v->addStretch();
    return page;
}

// How sure the exposure pages are of a day, and which of its figures a verdict judges.
QGroupBox* frmOptions::buildUncertainty(QWidget* page) {
    auto* group = Named(new QGroupBox(QStringLiteral("Uncertainty and Decision Rule"), page), "frameUncertainty");
    auto* g = new QGridLayout(group);
    cbDecisionRule = Named(new QComboBox(group), "cbDecisionRule");
    // The row index itself is the setting that loadValues reads and pressOK hands on. Reordering
    // these rows would give a stored number another meaning.
    const char* const rules[][2] = {
        {"simple", "Reached when the value is at or above it"},
        {"protect", "Reached when the upper bound is at or above it (the worker's side)"},
        {"prove", "Reached when the lower bound is at or above it (95 % sure)"}};
    for (const auto& r : rules) {
        cbDecisionRule->addItem(QString::fromLatin1(r[0]));
        // The entry just added is the last one, hence count() - 1.
        cbDecisionRule->setItemData(cbDecisionRule->count() - 1, QString::fromLatin1(r[1]), Qt::ToolTipRole);
    }
    // The order is that of gUncertainty, as both are indexed by k.
    const char* const labels[kUncertaintyCount] = {"Magnitude:",     "Time measured:",      "Time observed:",
                                                   "Time estimated:", "Time questionnaire:", "Instrument:"};
    g->addWidget(new QLabel(QStringLiteral("Decision rule:"), group), 0, 0);
    g->addWidget(cbDecisionRule, 0, 1);
    for (int k = 0; k < kUncertaintyCount; ++k) {
        auto* box = new QDoubleSpinBox(group);
        box->setObjectName(QStringLiteral("txtUncertainty%1").arg(k));
        box->setRange(0, 100);
        // The spin box rounds to this many decimals: a stored 12.34 shows as 12.3, and OK then
        // hands on 12.3.
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" %"));
        txtUncertainty[size_t(k)] = box;
        // Two columns of label and box after the rule's row.
        const int row = 1 + k % 3, column = k / 3 * 2;
        g->addWidget(new QLabel(QString::fromLatin1(labels[k]), group), row, column);
        g->addWidget(box, row, column + 1);
    }
    return group;
}

// Copies gPrefs into the editor and the widgets. The editor is loaded before showBoxes and
// showCriteria, which read from it, and the unit combos are set before showCriteria, which formats
// by their texts.
void frmOptions::loadValues() {
    const Preferences& p = gPrefs;
    cbGroupBy->setCurrentIndex(MatchingEntry(kGroupByEntries, 5, p.gDefaultGroupBy));
    txtCompany->setText(p.gCompany);
    txtLogo->setText(p.gLogoFile);
    txtDataDir->setText(p.gDataPath);
    txtImageDir->setText(p.gImagePath);
    // A port of 0 or less shows the first entry, 1 to 4 show their own, and a higher one shows
    // none. A stored 6 gives index -1, and pressOK then leaves serialPort unassigned.
    cbSerial->setCurrentIndex(p.gSerialPort <= 0 ? 0 : p.gSerialPort <= 4 ? p.gSerialPort - 1 : -1);
    // Kept as minutes after midnight: 390 gives 390 / 60 = 6 and 390 % 60 = 30, so 06:30. The
    // range for a valid time is 0 to 1439.
    tmDayStart->setTime(QTime(p.gWorkingDayStart / 60, p.gWorkingDayStart % 60));

    editor_.load(p);
    cbMode->setCurrentIndex(editor_.mode);
    cbFormat->setCurrentIndex(editor_.output);
    showBoxes();

    // A stored width outside the slider's range shows as the nearer end.
    sliderWidth->setValue(qBound<int>(kLineWidthMin, p.gLineWidth, kLineWidthMax));
    {
        // Each index change would otherwise run showCriteria, the first time with the reference
        // not yet set; the single call after this block does the work once.
        const QSignalBlocker b1(cbDisplayUnits), b2(cbdBReferenceValue);
        cbDisplayUnits->setCurrentIndex(MatchingEntry(kDisplayUnitEntries, 4, p.gDisplayUnits));
        cbdBReferenceValue->setCurrentIndex(MatchingEntry(kDbReferenceEntries, 2, p.gDbReference));
    }
    showCriteria();
    // A number outside 0 to 2 is drawn to the nearer end, so a stored 7 shows as "prove".
    cbDecisionRule->setCurrentIndex(qBound<int>(0, p.gDecisionRule, 2));
    for (int k = 0; k < kUncertaintyCount; ++k)
        txtUncertainty[size_t(k)]->setValue(p.gUncertainty[size_t(k)]);

    // The editor always works on the hand-arm lists and the criteria in the stored unit.
    cbMode->setEnabled(false);
    cbDisplayUnits->setEnabled(false);
    cbdBReferenceValue->setEnabled(false);
    // The boxes in the hidden frames still exist: showCriteria fills them and criteriaAccepted
    // passes their texts on for checking.
    frameWbv->hide();
    frameCustom->hide();
}

// Redraws both lists and their selected rows from the editor. It also sets the vector sum tick
// from gPrefs, which a caller has to undo if the tick on screen should stay.
void frmOptions::showBoxes() {
    const QSignalBlocker b1(listAvailable), b2(listCurrent);
    listAvailable->clear();
    listAvailable->addItems(editor_.boxAvailable);
    listCurrent->clear();
    listCurrent->addItems(editor_.boxCurrent);
    // A row of -1 means nothing is selected. Setting that as the current row is not enough to say
    // so, so the selection is cleared as well.
    auto select = [](QListWidget* list, int row) {
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        if (row < 0)
            list->clearSelection();
    };
    select(listAvailable, editor_.selAvailable);
    select(listCurrent, editor_.selCurrent);
    chkVS->setVisible(editor_.mode == SetWBV);
    chkVS->setChecked(gPrefs.gWbvExpPoints != 0);
}

// Brings the selected rows into the editor, which does not watch the lists. It has to run before
// an editor operation, or that would act on the rows of the last redraw.
void frmOptions::readSelections() {
    // Asks for the selected items and not the current row, since a list can have a current row
    // that is not selected. An empty selection gives -1.
    auto selected = [](const QListWidget* list) {
        const QList<QListWidgetItem*> items = list->selectedItems();
        return items.isEmpty() ? -1 : list->row(items.first());
    };
    editor_.selAvailable = selected(listAvailable);
    editor_.selCurrent = selected(listCurrent);
}

// Runs one list operation on the selected rows. An empty result means it was done and the boxes
// are redrawn; otherwise the result is the message to show, and the lists stay as they are on
// screen.
void frmOptions::runEditor(QString (OptionsEditor::*op)()) {
    readSelections();
    const QString message = (editor_.*op)();
    if (!message.isEmpty()) {
        ShowMessage(message);
        return;
    }
    // Read before showBoxes, which overwrites the tick with the stored preference.
    const bool wbvShown = chkVS->isChecked();
    showBoxes();
    chkVS->setChecked(wbvShown); // an edit of the lists keeps the tick the user set
}

void frmOptions::chooseLists() {
    // Goes first because showBoxes below replaces the rows on screen, and the user's selection
    // with them.
    readSelections();
    editor_.choose(cbMode->currentIndex(), cbFormat->currentIndex());
    showBoxes();
}

// Rewrites each box from editor_.criteria in the unit and reference now chosen. The text in a box
// is only a view of the editor's number, so whatever stood there is replaced.
void frmOptions::showCriteria() {
    const QString unit = cbDisplayUnits->currentText();
    const QString reference = cbdBReferenceValue->currentText();
    for (int i = 0; i < kCriteriaBoxCount; ++i)
        txtCriteria[size_t(i)]->setText(CriterionText(editor_.criteria[size_t(i)], unit, reference));
}

// Runs at each change the user types and offers the whole text to the editor, not just the new
// character. On a message the text stays in the box for the user to go on with, and
// criteriaAccepted looks at it again when OK is pressed.
void frmOptions::criterionEdited(int box) {
    const QString message = editor_.setCriterionText(box, txtCriteria[size_t(box)]->text(),
                                                     cbDisplayUnits->currentText(), cbdBReferenceValue->currentText());
    if (!message.isEmpty())
        ShowMessage(message);
}

// Remembers which folder box had the focus last. Clicking Browse can move the focus to the button,
// so by the time browseFolder runs the focus itself may no longer tell.
bool frmOptions::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (watched == txtImageDir)
            lastFolderBox_ = QStringLiteral("Image");
        else if (watched == txtDataDir)
            lastFolderBox_ = QStringLiteral("Data");
    }
    // The event is only noted, never swallowed, so the boxes get their focus as usual.
    return QDialog::eventFilter(watched, e);
}

void frmOptions::browseLogo() {
    const QString file = prompter().openFile(GetResText(2167), QCoreApplication::applicationDirPath(),
                                             QStringLiteral("Picture Files (*.wmf *.bmp)"));
    // An empty name means no file was chosen, and the box keeps its text.
    if (!file.isEmpty())
        txtLogo->setText(file);
}

// Anything but "Image" in lastFolderBox_ means the data folder, which also covers a click before
// either box had the focus. For the data folder "C:/Data" becomes "C:/Data/", while "C:/" already
// ends in the separator and stays. An image folder is entered just as it was chosen.
void frmOptions::browseFolder() {
    const bool image = lastFolderBox_ == QLatin1String("Image");
    QLineEdit* box = image ? txtImageDir : txtDataDir;
    const QString folder =
        prompter().chooseFolder(image ? QStringLiteral("Select your default Image File directory")
                                      : QStringLiteral("Select your default Working File directory"),
                                box->text());
    // Without this return, a cancelled choice would put a lone "/" in the data box.
    if (folder.isEmpty())
        return;
    // The data folder is kept with its trailing separator, as file names are appended to it.
    box->setText(!image && !folder.endsWith(QLatin1Char('/')) ? folder + QLatin1Char('/') : folder);
}

// Checks the texts as they stand in the boxes, since a text that criterionEdited complained about
// can still be there. On a message it leads the user to the box concerned and returns false, which
// keeps the dialog open.
bool frmOptions::criteriaAccepted() {
    std::array<QString, kCriteriaBoxCount> texts;
    for (int i = 0; i < kCriteriaBoxCount; ++i)
        texts[size_t(i)] = txtCriteria[size_t(i)]->text();
    // Filled in by checkCriteria. Whenever that returns a message it must also give a valid box
    // number, as it is used as an index below.
    int box = -1;
    const QString message =
        editor_.checkCriteria(texts, cbDisplayUnits->currentText(), cbdBReferenceValue->currentText(), box);
    if (message.isEmpty())
        return true;
    ShowMessage(message);
    // The user corrects the box the message is about.
    tabs->setCurrentIndex(kCriteriaTab);
    QLineEdit* wrong = txtCriteria[size_t(box)];
    // The tab is switched first because a box on a hidden page cannot take the focus at once.
    wrong->setFocus(Qt::OtherFocusReason);
    wrong->selectAll();
    return false;
}

// Collects the widgets into an OptionsValues and applies it together with the editor's lists and
// criteria. The check comes before anything else, so a refused criterion leaves gPrefs as it was
// and the dialog open.
void frmOptions::pressOK() {
    if (!criteriaAccepted())
        return;
    readSelections();
    OptionsValues v;
    v.groupBy = cbGroupBy->currentText();
    v.company = txtCompany->text();
    v.logoFile = txtLogo->text();
    v.dataPath = txtDataDir->text();
    v.imagePath = txtImageDir->text();
    // With no entry chosen there is no port to read, and serialPort keeps its initial state. A
    // stored port of 0, shown as "COM 1", is handed on as 1.
    if (cbSerial->currentIndex() >= 0)
        v.serialPort = static_cast<int16_t>(cbSerial->currentData().toInt());
    v.wbvExpPoints = chkVS->isChecked() ? 1 : 0;
    v.lineWidth = static_cast<int16_t>(sliderWidth->value());
    // The reverse of loadValues: 06:30 gives 6 * 60 + 30 = 390. The largest result, 23:59, is 1439
    // and fits 16 bits.
    v.workingDayStart = static_cast<int16_t>(tmDayStart->time().hour() * 60 + tmDayStart->time().minute());
    v.displayUnits = cbDisplayUnits->currentText();
    v.dbReference = cbdBReferenceValue->currentText();
    v.decisionRule = static_cast<int16_t>(cbDecisionRule->currentIndex());
    std::array<double, kUncertaintyCount> uncertainty{};
    for (int k = 0; k < kUncertaintyCount; ++k)
        uncertainty[size_t(k)] = txtUncertainty[size_t(k)]->value();
    v.uncertainty = uncertainty;
    // Must come before accept(), because a caller that sees the dialog accepted may go straight to
    // gPrefs.
    ApplyOptions(editor_, v, gPrefs);
    accept();
}

// Each call builds a new dialog and so starts from the current gPrefs. exec() blocks until the
// dialog closes; true means OK was pressed and the criteria passed, false means Cancel, Esc or the
// close button.
bool ShowOptionsDialog(QWidget* owner) {
    frmOptions dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}
