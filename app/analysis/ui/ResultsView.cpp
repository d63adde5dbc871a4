/*
 * Shows the measurements of the current group on a set of tabs: result tables, cumulative data,
 * history, trend and alarms, with the tool picture beside them. SetupMeasurementDisplay is the
 * centre: it decides which tabs apply, fills their grids and selects the current row, and a click
 * or key move in a calculator grid leads back to it through onCalculatorClicked. The current
 * folder, group and measurement live in the shared workspace, not in the view. Charts, history
 * table and summary are drawn by callbacks that another object installs; the history ones wait
 * until their tab is first shown. Flags such as building_, selectingRow_ and sizingColumns_ keep
 * the view's own changes from being taken for the user's.
 */
#include "analysis/ui/ResultsView.h"

#include "analysis/HistoryCharts.h"
#include "analysis/RangeTables.h"
#include "analysis/ResultsTable.h"
#include "analysis/ui/ResultsTableModel.h"
#include "core/PictureFile.h"
#include "files/DataFileFormat.h"
#include "core/AppState.h"
#include "core/FieldCatalogue.h"
#include "core/Identity.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/Twips.h"
#include "instruments/ModelCatalogue.h"
#include "model/FolderTable.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>

#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

#include <exception>

namespace {
// Screen sizes are kept in twips; 15 twips make one pixel at 96 dpi.
int Px(int twips) { return TwipsToPixels(twips); }

// Indexed by tab number, as are makePage and the visibility array in SetupMeasurementDisplay; a
// new tab has to take the same place in all of them.
const char* const kTabCaptions[ResultsView::TabCount] = {"Calculator",      "VDV Calculator",  "Cumulative Data",
                                                         "History (Table)", "History (Graph)", "Trend Analysis",
                                                         "Alarms"};

void UseGridFont(QTableView* t);

QTableView* MakeCalculatorGrid(QWidget* parent, const QString& name) {
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->verticalHeader()->hide();
    UseGridFont(v);
    v->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Nothing can be selected until selectCurrentRow switches the grid to contiguous selection, so
    // the one-row tables on tabs that never get that call stay plain.
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setWordWrap(false);
    v->setMouseTracking(true);
    return v;
}

QTableWidget* MakeSmallGrid(QWidget* parent, const QString& name) {
    auto* t = new QTableWidget(parent);
    t->setObjectName(name);
    t->verticalHeader()->hide();
    UseGridFont(t);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    return t;
}

// Sizes a small grid to its content, as the pages lay their grids out.
void FitToContent(QTableView* t) {
    // The fixed size below leaves no room for scroll bars, so they are switched off.
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QHeaderView* top = t->horizontalHeader();
    const QHeaderView* left = t->verticalHeader();
    // Section lengths plus the visible header and the frame on both sides: columns totalling 300
    // with no row header and a frame of 1 give 302. Column widths and row count must therefore be
    // final before the call.
    const int w = top->length() + (left->isHidden() ? 0 : left->sizeHint().width()) + 2 * t->frameWidth();
    const int h = left->length() + (top->isHidden() ? 0 : top->sizeHint().height()) + 2 * t->frameWidth();
    t->setFixedSize(w, h);
}

// Grids use the small font their design widths were made for; a column is never
// narrower than its header as the header draws it (bold while a row is selected, with the
// style's margins) or the text of its first row (fonts here run wider).
void SizeColumns(QTableView* t, const QVector<int>& twips) {
    const QFontMetrics fm(t->font());
    const QHeaderView* header = t->horizontalHeader();
    const QAbstractItemModel* m = t->model();
    for (int c = 0; c < twips.size(); ++c) {
        // The largest of three widths wins: a design width of 900 twips is 60 pixels at 96 dpi, a
        // header needing 72 raises it to 72, and a first-row text of 80 raises it to 80 + 10 = 90.
        int w = std::max(Px(twips[c]), header->sectionSizeHint(c));
        // Only row 0 is measured; asking for more would make the model format rows that are not
        // yet shown.
        if (m->rowCount() > 0)
            w = std::max(w, fm.horizontalAdvance(m->index(0, c).data().toString()) + 10);
        t->setColumnWidth(c, w);
    }
}

// The widest note of the group, so that later rows' notes are not cut, up to a width that
// leaves the results in view; the tool-tip shows a longer note whole.
constexpr int kNoteWidthLimit = 480;

void WidenNoteColumn(QTableView* t, NoteWidths& notes, const ResultsTable& table, const MeasurementGroup& g,
                     int folderIndex, int groupIndex) {
    const int c = table.columnOf(QStringLiteral("Note"));
    if (c < 0)
        return;
    // Node number 0 stands in when the folder number is not valid.
    const int node = gWorkspace.gFolders.valid(folderIndex) ? gWorkspace.gFolders.at(folderIndex).iNodeNo : 0;
    const int widest = notes.widest(t->font(), table, g, node, groupIndex) + 10;
    // From a column 200 wide, a widest note of 300 gives 300 and one of 700 is held at 480.
    if (widest > t->columnWidth(c))
        t->setColumnWidth(c, std::min(widest, kNoteWidthLimit));
}

void UseGridFont(QTableView* t) {
    QFont f = t->font();
    // The size is set before the row height is taken from the font's metrics; the height is then
    // fixed, so rows do not adapt to their content.
    f.setPointSize(8);
    t->setFont(f);
    t->horizontalHeader()->setFont(f);
    t->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

QLabel* MakeMarker(QWidget* parent, int status) {
    auto* l = new QLabel(AlarmMarkerText(status), parent);
    // The marker text comes from the status and is drawn in a font of its own, at the label's
    // usual size.
    l->setFont(QFont(QString::fromLatin1(kAlarmMarkerFont), l->font().pointSize()));
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    l->setBackgroundRole(QPalette::Window); // not the grid viewport's white
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor::fromRgb(AlarmStatusColour(status)));
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    l->setProperty("alarmStatus", status);
    return l;
}
} // namespace

QPixmap DefaultToolPicture() {
    QPixmap pm(160, 120);
    pm.fill(QColor(235, 235, 235));
    QPainter p(&pm);
    p.setPen(QColor(120, 120, 120));
    // The outline pen adds a pixel to the right and bottom, so 159 by 119 runs along the outermost
    // pixels of the 160 by 120 picture.
    p.drawRect(0, 0, 159, 119);
    p.drawLine(20, 95, 70, 40);
    p.drawLine(70, 40, 100, 70);
    p.drawLine(100, 70, 140, 30);
    p.drawEllipse(QPoint(120, 35), 8, 8);
    return pm;
}

namespace {
// The view built last; the destructor clears it only if it still points to the view being
// destroyed, so a newer view stays registered.
ResultsView* gResultsView = nullptr;

// Cells followed by TAB, rows by CR LF; words instead of the alarm colours.
} // namespace

ResultsView* ResultsView::instance() { return gResultsView; }

void SetupMeasurementDisplay(int tab, bool keepCalculator) {
    if (ResultsView* v = ResultsView::instance())
        v->SetupMeasurementDisplay(tab, keepCalculator);
}

// Gives the text for the tab in front; the graph and trend tabs yield an empty string because they
// are copied as charts. Cumulative and alarm texts come from the tables kept when the grids were
// filled, so the copy matches what is on screen.
QString ResultsView::ClipboardText() const {
    MeasurementGroup* g = CurrentGroup();
    if (!g)
        return {};
    switch (listViewTab->currentIndex()) {
    case TabCalculator:
    case TabVdv: {
        // The VDV tab has its own field set whatever the group's mode. The columns are those
        // chosen for clipboard output, which may differ from the screen's.
        const int set = listViewTab->currentIndex() == TabVdv ? SetVDV : FieldSetOfMode(g->iMode);
        return GroupTableClipboardText(*g, set, gPrefs.gFieldIds[static_cast<size_t>(set)][OutputClipboard]);
    }
    case TabCumulative:
        return CumulativeClipboardText(cumulativeShown_);
    case TabAlarms:
        return AlarmClipboardText(alarmsShown_);
    case TabHistoryTable: {
        const Measurement* m = CurrentMeasurement();
        return m ? TimeHistoryClipboardText(*m, g->iMode, HistoryParamChoice(comboChartData[0]->currentIndex()))
                 : QString();
    }
    default:
        return {};
    }
}

void ResultsView::CopyViewToClipboard() const {
    if (gApp.gView != ViewGroupTable)
        return;
    try {
        gGroupTotals.reset();
        const int tab = listViewTab->currentIndex();
        if (tab == TabHistoryGraph || tab == TabTrend) {
            if (copyChart)
                copyChart(tab); // the chart copies itself: picture and data
            return;
        }
        // The text is made before the clipboard is cleared, so a failure while making it leaves
        // the former clipboard content in place.
        const QString text = ClipboardText();
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(text);
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so its handler has to come first to be reached.
        ShowMessage(QStringLiteral("Error7 Out of memory"));
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("Error5 ") + QString::fromLocal8Bit(e.what()));
    }
}

ResultsView::ResultsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ResultsView"));
    gResultsView = this;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0); // the summary starts where the tab strip ends
    auto* top = new QHBoxLayout;
    outer->addLayout(top, 1);

    listViewTab = new QTabWidget(this);
    listViewTab->setObjectName(QStringLiteral("listViewTab"));
    listViewTab->setTabPosition(QTabWidget::South);
    // makePage also sets the grid, model and host members, so these exist once the loop is done.
    for (int t = 0; t < TabCount; ++t)
        listViewTab->addTab(makePage(t), QString::fromLatin1(kTabCaptions[t]));
    top->addWidget(listViewTab, 1);

    ToolPic = new QLabel(this);
    ToolPic->setObjectName(QStringLiteral("ToolPic"));
    ToolPic->setFixedSize(160, 120);
    ToolPic->setScaledContents(true);
    ToolPic->setFrameShape(QFrame::Box);
    ToolPic->setPixmap(DefaultToolPicture());
    top->addWidget(ToolPic, 0, Qt::AlignTop);

    summaryHost = new QWidget(this);
    summaryHost->setObjectName(QStringLiteral("frameRTB"));
    summaryHost->setMinimumHeight(Px(2200) / 2);
    // An empty layout waits in the host; the summary box is added to it later through layout().
    new QVBoxLayout(summaryHost);
    summaryHost->layout()->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(summaryHost, 0);

    // Connected last: the first tab added becomes current at once, and that change should not
    // reach onTabChanged.
    connect(listViewTab, &QTabWidget::currentChanged, this, &ResultsView::onTabChanged);
}

ResultsView::~ResultsView() {
    if (gResultsView == this)
        gResultsView = nullptr;
}

// Builds one tab's page inside a scroll area and stores its widgets in the members for that tab.
// Every tab but Trend gets a calculator grid with its own model, above whatever else the page
// holds. The scroll area is returned without a parent; the tab widget takes it over.
QWidget* ResultsView::makePage(int tab) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("frameTop%1").arg(tab));
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("picBox%1").arg(tab));
    page->installEventFilter(this);
    auto* lay = new QVBoxLayout(page);
    scroll->setWidget(page);

    if (tab != TabTrend) {
        QTableView* grid = MakeCalculatorGrid(page, QStringLiteral("gridCalculator%1").arg(tab));
        auto* model = new ResultsTableModel(grid);
        // setModel gives the grid a new selection model, so it must come before the connection to
        // selectionModel() below.
        grid->setModel(model);
        gridCalculator[static_cast<size_t>(tab)] = grid;
        calculatorModel[static_cast<size_t>(tab)] = model;
        connect(model, &ResultsTableModel::fieldFailed, this, &ResultsView::reportFieldError);
        if (tab == TabCalculator || tab == TabVdv) {
            lay->addWidget(grid, 1);
            connect(grid, &QTableView::clicked, this, [this, tab](const QModelIndex& i) { onCalculatorClicked(tab, i); });
            // Arrow keys, Page Up/Down, Home/End and the mouse all move the current cell;
            // its row becomes the current measurement. The grid selects the cell itself
            // after announcing the move, so the row is taken up once the event is over.
            connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, tab, grid] {
                // Moves made by selectCurrentRow or during a rebuild are not the user's and would
                // start the selection over again.
                if (selectingRow_ || building_)
                    return;
                QTimer::singleShot(0, this, [this, tab, grid] {
                    // Checked again because a rebuild may have begun or the index gone by the time
                    // the timer fires. The index is read now, so after several quick moves the
                    // last one counts.
                    if (!building_ && grid->currentIndex().isValid())
                        onCalculatorClicked(tab, grid->currentIndex());
                });
            });
            // A column the user widens or narrows keeps its width for the run.
            connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this, model](int c, int, int size) {
                // buildCalculator sets sizingColumns_ while it applies widths, so only a user's
                // change is remembered. It is stored in twips: 90 pixels at 96 dpi are 1350.
                if (!sizingColumns_ && !building_)
                    RememberColumnWidth(model->table(), c, static_cast<int>(PixelsToTwips(size)));
            });
        } else {
            lay->addWidget(grid, 0, Qt::AlignLeft);
        }
        // Mouse events over the cells go to the viewport and not to the page, so both need the
        // filter for the pop-up menu.
        grid->viewport()->installEventFilter(this);
    }
    switch (tab) {
    case TabCumulative:
        gridCumulative2 = MakeSmallGrid(page, QStringLiteral("gridCumulative2"));
        lay->addSpacing(Px(600));
        lay->addWidget(gridCumulative2, 0, Qt::AlignLeft);
        lay->addStretch(1);
        break;
    case TabHistoryTable:
    case TabHistoryGraph: {
        // Selector 0 belongs to the table and 1 to the graph; the code that keeps them in step
        // finds the partner as 1 - k.
        const int k = tab == TabHistoryTable ? 0 : 1;
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Chart Data:"), page));
        comboChartData[static_cast<size_t>(k)] = new QComboBox(page);
        comboChartData[static_cast<size_t>(k)]->setObjectName(QStringLiteral("comboChartData%1").arg(k));
        row->addWidget(comboChartData[static_cast<size_t>(k)]);
        row->addStretch(1);
        lay->addLayout(row);
        // A reference to the member pointer, so the assignment below sets historyTableHost or
        // historyChartHost itself.
        QWidget*& host = tab == TabHistoryTable ? historyTableHost : historyChartHost;
        host = new QWidget(page);
        host->setObjectName(tab == TabHistoryTable ? QStringLiteral("historyTableHost")
                                                   : QStringLiteral("historyChartHost"));
        new QVBoxLayout(host);
        host->layout()->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(host, 1);
        break;
    }
    case TabTrend:
        trendHost = new QWidget(page);
        trendHost->setObjectName(QStringLiteral("trendHost"));
        new QVBoxLayout(trendHost);
        trendHost->layout()->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(trendHost, 1);
        break;
    case TabAlarms: {
        gridCumulative6 = MakeSmallGrid(page, QStringLiteral("gridCumulative6"));
        lay->addSpacing(Px(600));
        lay->addWidget(gridCumulative6, 0, Qt::AlignLeft);
        lay->addSpacing(Px(600));
        lblAlarms = new QLabel(page);
        lblAlarms->setObjectName(QStringLiteral("lblAlarms"));
        QFont f = lblAlarms->font();
        f.setBold(true);
        lblAlarms->setFont(f);
        lay->addWidget(lblAlarms);
        gridAlarms = MakeSmallGrid(page, QStringLiteral("gridAlarms"));
        // Captions of this table are ordinary cells, and FitToContent leaves a hidden header out
        // of the height.
        gridAlarms->horizontalHeader()->hide();
        lay->addWidget(gridAlarms, 0, Qt::AlignLeft);
        lay->addSpacing(Px(600));
        // Both arrays are indexed by alarm status, 0 to 3, the same number that gives MakeMarker
        // its colour. Status 0 and 1 differ in colour but both read OK.
        static const char* const kLegend[4] = {"OK", "OK", "Warning", "Danger"};
        static const char* const kLegendNames[4] = {"lblGreen", "lblYellow", "lblOrange", "lblRed"};
        for (int s = 0; s < 4; ++s) {
            auto* row = new QHBoxLayout;
            QLabel* box = MakeMarker(page, s);
            box->setFixedSize(Px(1035), 20);
            row->addWidget(box);
            row->addSpacing(Px(100));
            legend_[static_cast<size_t>(s)] = new QLabel(QString::fromLatin1(kLegend[s]), page);
            legend_[static_cast<size_t>(s)]->setObjectName(QString::fromLatin1(kLegendNames[s]));
            row->addWidget(legend_[static_cast<size_t>(s)]);
            row->addStretch(1);
            lay->addLayout(row);
        }
        lay->addStretch(1);
        break;
    }
    default:
        break;
    }
    return scroll;
}

bool ResultsView::tabVisible(int tab) const { return listViewTab->isTabVisible(tab); }

void ResultsView::reportFieldError(const QString& header) {
    // Rows are formatted while the grid paints; the message waits until painting is over.
    pendingFieldErrors_ << header;
    // Only the first failure starts the timer; later ones join the list. Three failed fields in
    // one paint make one timer and three messages.
    if (pendingFieldErrors_.size() == 1)
        QTimer::singleShot(0, this, [this] {
            // The list is emptied before any message appears, so a failure that arrives while
            // messages are open finds it empty and starts a new timer.
            const QStringList headers = std::exchange(pendingFieldErrors_, {});
            for (const QString& h : headers)
                ShowMessage(FieldErrorMessage(h));
        });
}

// Rebuilds the view for the current measurement and brings the given tab to the front. Without a
// folder, a group or a measurement, or while a rebuild is already running, it does nothing and the
// view stays as it was.
void ResultsView::SetupMeasurementDisplay(int tab, bool keepCalculator) {
    Folder* folder = CurrentFolder();
    MeasurementGroup* g = CurrentGroup();
    if (!folder || !g || g->iMeasurementCount() == 0 || building_)
        return;
    building_ = true;
    try {
        // A number left over from another group may not exist here: 12 in a group of 5 becomes 1.
        if (gWorkspace.gCurMeasurement < 1 || gWorkspace.gCurMeasurement > g->iMeasurementCount())
            gWorkspace.gCurMeasurement = 1;
        const int cur = gWorkspace.gCurMeasurement;
        Measurement& m = g->aMeasurements.at(cur);
        const int set = FieldSetOfMode(g->iMode);
        const int units = GroupDisplayUnits(*g);

        const bool vdv = VdvTabVisible(*g);
        const bool cumulative = !DataFileNameOf(folder->sFileName).contains(QLatin1String("cd3"), Qt::CaseInsensitive) &&
                                !folder->sName.contains(QLatin1String("RM4410"), Qt::CaseInsensitive);
        const bool history = m.lHistoryBytes > 0;
        // A trend needs at least two measurements, and only two of the modes have one.
        const bool trend = g->iMeasurementCount() > 1 && (g->iMode == ModeHAV || g->iMode == ModeSingle);
        const bool alarms = IsSingleAxisModel(m.sInstrument) &&
                            (m.sApplication == QLatin1String("Bearing") || m.sApplication == QLatin1String("Machine") ||
                             m.sApplication == QLatin1String("Pump"));
        // In tab order. The Calculator tab is always visible, which makes it the fallback further
        // down.
        const std::array<bool, TabCount> visible{true, vdv, cumulative, history, history, trend, alarms};
        // Hiding the current tab makes another one current. The blocker lasts to the end of the
        // try block, so neither that nor setCurrentIndex below reaches onTabChanged; it is called
        // by hand at the end.
        const QSignalBlocker block(listViewTab);
        for (int t = 0; t < TabCount; ++t)
            listViewTab->setTabVisible(t, visible[static_cast<size_t>(t)]);
        // Tabs shown or hidden while the page is off screen can leave the strip as wide as
        // it was before (scroll arrows over the last tabs): it is measured again once shown.
        QCoreApplication::postEvent(listViewTab, new QEvent(QEvent::LayoutRequest));

        gApp.gView = ViewGroupTable;
        const int fi = gWorkspace.gCurFolder, gi = gWorkspace.gCurGroup;
        if (!keepCalculator) {
            buildCalculator(TabCalculator, *g, set, fi, gi, cur);
            buildCalculator(TabAlarms, *g, set, fi, gi, cur);
        }
        // A hidden tab's calculator table is not built and keeps its former content until the tab
        // applies again.
        if (vdv)
            buildCalculator(TabVdv, *g, SetVDV, fi, gi, cur);
        if (cumulative)
            buildCalculator(TabCumulative, *g, set, fi, gi, cur);
        if (history) {
            buildCalculator(TabHistoryTable, *g, set, fi, gi, cur);
            buildCalculator(TabHistoryGraph, *g, set, fi, gi, cur);
        }
        fillCumulative(gridCumulative2, m, set, units);
        fillCumulative(gridCumulative6, m, set, units);
        fillAlarms(m);

        if (history) {
            // onChartDataChosen ignores the selectors while this is off. Their entries are
            // refilled for each measurement because the names depend on its integration.
            gApp.gChartComboEvents = false;
            for (QComboBox* combo : comboChartData) {
                combo->clear();
                for (int p = 0; p < 3; ++p)
                    combo->addItem(HistoryParamName(p, m.iIntegration));
                combo->setCurrentIndex(0);
            }
            gApp.gChartComboEvents = true;
        }
        if (trend && drawTrend)
            drawTrend();
        // The history views now belong to an earlier measurement; they are drawn again when their
        // tab is next shown.
        historyTableDrawn_ = false;
        historyGraphDrawn_ = false;

        // A tab that does not apply falls back to the Calculator: asking for the history graph of
        // a measurement without history bytes shows tab 0.
        const int shown = (tab >= 0 && tab < TabCount && visible[static_cast<size_t>(tab)]) ? tab : TabCalculator;
        listViewTab->setCurrentIndex(shown);
        // This callback also resets the drawn marks of the history views, so it has to run before
        // onTabChanged draws one of them.
        if (displaySummaryText)
            displaySummaryText();
        selectCurrentRow(shown, cur);
        showPicture(m);
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("Error - ") + QString::fromLocal8Bit(e.what()) +
                    QStringLiteral(" occured in Routine SetupMeasurementDisplay.\nCalculations abandoned"));
    }
    // Cleared after an exception too, otherwise no later rebuild would start. onTabChanged returns
    // at once while the flag is set, so the call that draws a history tab already in front comes
    // after it.
    building_ = false;
    onTabChanged(listViewTab->currentIndex());
}

// Builds one tab's table, hands it to the model and sizes the grid. The Calculator and VDV tabs
// list the whole group; the others show the one given measurement and are fitted to their content.
void ResultsView::buildCalculator(int tab, MeasurementGroup& g, int set, int folderIndex, int groupIndex,
                                  int measurement) {
    const auto t = static_cast<size_t>(tab);
    const bool allRows = tab == TabCalculator || tab == TabVdv;
    const bool totals = allRows || tab == TabAlarms;
    QVector<int16_t> rows;
    // An empty list stands for all measurements, so it is filled only for the one-row tables.
    if (!allRows)
        rows << static_cast<int16_t>(measurement);
    ResultsTable table =
        BuildResultsTable(g, set, gPrefs.gFieldIds[static_cast<size_t>(set)][OutputScreen], rows, totals);
    ResultsTableModel* model = calculatorModel[t];
    // The unit label comes from the group's first measurement, so the group must not be empty;
    // SetupMeasurementDisplay has checked that.
    if (tab == TabCalculator || tab == TabAlarms)
        model->setUnitToolTip(UnitLabel(GroupDisplayUnits(g), g.aMeasurements.at(1).iIntegration));
    else
        model->setUnitToolTip(QString());
    // Copied out first, because the table is moved into the model before the widths are applied.
    const QVector<int> widths = table.widths;
    QTableView* grid = gridCalculator[t];
    // The sideways position is put back once the columns have their widths, so a rebuild does not
    // throw the user back to the left edge.
    const int hScroll = grid->horizontalScrollBar()->value();
    model->setTable(std::move(table), folderIndex, groupIndex);
    sizingColumns_ = true;
    // Runs after setTable, since it measures row 0 through the model. The note column comes next
    // because it compares with the width set here.
    SizeColumns(grid, widths);
    WidenNoteColumn(grid, noteWidths_, model->table(), g, folderIndex, groupIndex);
    sizingColumns_ = false;
    grid->horizontalScrollBar()->setValue(hScroll);
    if (!allRows)
        FitToContent(grid);
}

void ResultsView::fillCumulative(QTableWidget* grid, const Measurement& m, int set, int units) {
    const CumulativeTable t = BuildCumulativeTable(m, set, units);
    // Both cumulative grids are filled from the same measurement, set and units; the table of the
    // first one is kept for the clipboard.
    if (grid == gridCumulative2)
        cumulativeShown_ = t;
    grid->clear();
    grid->setColumnCount(static_cast<int>(t.headers.size()));
    grid->setRowCount(static_cast<int>(t.rows.size()));
    grid->setHorizontalHeaderLabels(t.headers);
    SizeColumns(grid, t.widths);
    for (int r = 0; r < t.rows.size(); ++r)
        for (int c = 0; c < t.rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(t.rows[r][c]);
            item->setTextAlignment(Qt::AlignCenter);
            // The grid owns the item from here on and deletes it at the next clear().
            grid->setItem(r, c, item);
        }
    FitToContent(grid);
}

void ResultsView::fillAlarms(const Measurement& m) {
    const AlarmKind kind = AlarmKindOf(m);
    lblAlarms->setText(AlarmCaption(kind));
    gridAlarms->clear();
    gridAlarms->setRowCount(0);
    gridAlarms->setColumnCount(0);
    // Markers of the last fill would otherwise float over an emptied grid.
    qDeleteAll(markers_);
    markers_.clear();
    // Emptied before the early return, so that a measurement without an alarm kind leaves no old
    // table for the clipboard.
    alarmsShown_ = AlarmTable{};
    if (kind == AlarmNone)
        return;
    const AlarmTable t = MachineAlarmTable(kind, AlarmValue(m));
    alarmsShown_ = t;
    gridAlarms->setRowCount(t.rows);
    gridAlarms->setColumnCount(t.cols);
    for (int c = 0; c < t.cols; ++c)
        gridAlarms->setColumnWidth(c, Px(2500));
    const QColor fixed = palette().color(QPalette::Button);
    for (int r = 1; r <= t.rows; ++r)
        for (int c = 1; c <= t.cols; ++c) {
            // The alarm table counts from 1 and the grid from 0: cell (1, 1) becomes item (0, 0).
            const AlarmCell& cell = t.at(r, c);
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (cell.isStatus()) {
                item->setBackground(QColor::fromRgb(AlarmStatusColour(cell.status)));
                // A status cell has no text, only its colour; the status number is kept in the
                // item's data.
                item->setData(Qt::UserRole, cell.status);
            } else {
                item->setText(cell.caption);
                // The first column, and the first row where the table has a fixed one, take the
                // button colour and look like headers.
                const bool fixedCell = c == 1 || (r == 1 && t.hasFixedRow());
                if (fixedCell)
                    item->setBackground(fixed);
            }
            gridAlarms->setItem(r - 1, c - 1, item);
        }
    // Has to come before the markers: they are placed once from the cells' rectangles and do not
    // follow later changes. With a fixed size and no scroll bars the cells stay where they are.
    FitToContent(gridAlarms);
    // Marker boxes over the status cells, 10 twips inside each cell.
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.cols; ++c) {
            const AlarmCell& cell = t.at(r + 1, c + 1);
            if (!cell.isStatus())
                continue;
            QLabel* marker = MakeMarker(gridAlarms->viewport(), cell.status);
            const QRect rect = gridAlarms->visualRect(gridAlarms->model()->index(r, c));
            // 10 twips are two thirds of a pixel at 96 dpi, taken as one whole pixel.
            const int inset = 1;
            marker->setGeometry(rect.adjusted(inset, inset, -inset, -inset));
            marker->show();
            marker->raise();
            markers_ << marker;
        }
}

QRgb ResultsView::alarmCellColour(int row, int col) const {
    const QTableWidgetItem* item = gridAlarms->item(row, col);
    // 0 means that the cell has no colour of its own; it cannot be mistaken for black, because
    // rgb() gives an opaque value.
    if (!item || item->background().style() == Qt::NoBrush)
        return 0;
    return item->background().color().rgb();
}

// Selects the current measurement's row and makes it the grid's current row, keeping a larger
// range that contains it. A tab without a grid, an empty table or a row outside the table is left
// alone.
void ResultsView::selectCurrentRow(int tab, int measurement) {
    QTableView* grid = gridCalculator[static_cast<size_t>(tab)];
    ResultsTableModel* model = calculatorModel[static_cast<size_t>(tab)];
    if (!grid || !model || model->rowCount() == 0)
        return;
    const bool allRows = tab == TabCalculator || tab == TabVdv;
    // Measurements count from 1 and rows from 0, so measurement 4 is row 3; a one-row table has
    // its measurement in row 0.
    const int row = allRows ? measurement - 1 : 0;
    if (row < 0 || row >= model->rowCount())
        return;
    int last = model->columnCount() - 1;
    if (model->table().pointsColumn >= 0)
        last = model->table().pointsColumn - 1; // the band colour stays visible
    if (last < 0)
        return;
    // A range the user is selecting (Shift+click, Shift+arrows, a sweep) that holds the
    // current row stays selected, widened to whole rows and kept off the totals row: the
    // commands read both of its ends.
    int first = row, lastRow = row;
    if (allRows) {
        const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
        int low = row, high = row;
        bool holdsRow = false;
        for (const QModelIndex& i : selected) {
            low = std::min(low, i.row());
            high = std::max(high, i.row());
            holdsRow = holdsRow || i.row() == row;
        }
        const MeasurementGroup* g = CurrentGroup();
        const int lastMeasurementRow = g ? g->iMeasurementCount() - 1 : row;
        if (holdsRow) {
            first = low;
            // In a group of 10 the totals row is row 10. With row 4 current and rows 3 to 10
            // swept, the selection becomes rows 3 to 9.
            lastRow = std::max(row, std::min(high, lastMeasurementRow));
        }
    }
    // The grid was made without selection; from here on the user can sweep a range, which has to
    // be contiguous because the commands take only its first and last row.
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // The row comes into view without moving the grid sideways: the user may have
    // scrolled to the results on the right.
    QScrollBar* sideways = grid->horizontalScrollBar();
    const int hScroll = sideways->value();
    // Set around the move and the selection, so that the currentChanged handler does not take them
    // for a user's move.
    selectingRow_ = true;
    const QModelIndex current = grid->selectionModel()->currentIndex();
    // The column the user was in is kept, so that arrow keys carry on from there.
    const int column = current.isValid() ? current.column() : 0;
    // Keyboard moves start from the current measurement's row.
    grid->selectionModel()->setCurrentIndex(model->index(row, column), QItemSelectionModel::NoUpdate);
    const QItemSelection sel(model->index(first, 0), model->index(lastRow, last));
    grid->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    grid->scrollTo(model->index(row, column));
    // scrollTo may also have scrolled sideways to reach the column; this undoes that part only.
    sideways->setValue(hScroll);
    selectingRow_ = false;
}

void ResultsView::selectMeasurements(int first, int last) {
    QTableView* grid = gridCalculator[TabCalculator];
    ResultsTableModel* model = calculatorModel[TabCalculator];
    const MeasurementGroup* g = CurrentGroup();
    // first and last count from 1 and are both included, so 3 to 5 means rows 2 to 4. A range
    // outside the group or in reverse order is ignored.
    if (!grid || !model || !g || first < 1 || last > g->iMeasurementCount() || first > last)
        return;
    // A selected range that holds the current row is kept whole by the row selection.
    grid->selectionModel()->select(QItemSelection(model->index(first - 1, 0), model->index(last - 1, 0)),
                                   QItemSelectionModel::ClearAndSelect);
    // If the current measurement lies outside the range, this call replaces the range with that
    // one row, so a caller has to set the current measurement inside it first.
    selectCurrentRow(TabCalculator, gWorkspace.gCurMeasurement);
}

// Reached both from a click and from a delayed current-cell change, often for the same row; the
// second call finds the measurement already current and only renews the selection.
void ResultsView::onCalculatorClicked(int tab, const QModelIndex& index) {
    if (gApp.gView != ViewGroupTable || !index.isValid())
        return;
    MeasurementGroup* g = CurrentGroup();
    if (!g)
        return;
    int row = index.row();
    if (row >= g->iMeasurementCount()) // the totals row selects the last measurement
        row = g->iMeasurementCount() - 1;
    if (row + 1 != gWorkspace.gCurMeasurement) {
        gWorkspace.gCurMeasurement = static_cast<int16_t>(row + 1);
        // The Calculator table lists the whole group whichever measurement is current, so it is
        // kept, along with its scroll position and formatted rows.
        SetupMeasurementDisplay(tab, true);
    } else {
        selectCurrentRow(tab, row + 1);
    }
}

// Draws a history view the first time its tab is shown after a rebuild; later visits find the mark
// set and show the drawing as it stands.
void ResultsView::onTabChanged(int tab) {
    if (building_)
        return;
    if (tab == TabHistoryTable && !historyTableDrawn_ && tabVisible(tab)) {
        historyTableDrawn_ = true;
        if (drawHistoryTable)
            drawHistoryTable();
    } else if (tab == TabHistoryGraph && !historyGraphDrawn_ && tabVisible(tab)) {
        historyGraphDrawn_ = true;
        if (drawHistoryGraph)
            drawHistoryGraph();
    }
}

// Shows the measurement's picture or the default one. The measurement is taken by non-const
// reference because a picture name that cannot be read is cleared from it, so the message does not
// return at the next display.
void ResultsView::showPicture(Measurement& m) {
    const auto useDefault = [this] {
        ToolPic->setToolTip(QString());
        ToolPic->setPixmap(DefaultToolPicture());
    };
    if (m.sPicture.isEmpty()) {
        useDefault();
        return;
    }
    const QString path = PicturePathInFolder(ImageFolderPath(), m.sPicture);
    PictureSource source(path);
    const QImage image = source.read();
    if (image.isNull()) {
        // Without a resolved path the message names the image folder followed by the stored name,
        // so the user still sees what was looked for.
        prompter().message(QStringLiteral("An Error Occurred Locating the Image: -\n\n") +
                               (path.isEmpty() ? ImageFolderPath() + m.sPicture : path) +
                               QStringLiteral("\n\nReplacing measurement with the default image."),
                           Prompter::Buttons::OK, Prompter::Icon::Exclamation, QStringLiteral("Image File not found"));
        m.sPicture.clear();
        useDefault();
        return;
    }
    // The label scales its content, so a picture of any size fills the fixed 160 by 120 frame.
    ToolPic->setPixmap(QPixmap::fromImage(image));
    ToolPic->setToolTip(path);
}

// Turns the release of the right button over a page or a grid into the group menu request. The
// event is consumed there; everything else goes on as usual.
bool ResultsView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            emit popupRequested(me->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
