// End to end: open a data file, click its groups in the tree and compare what the result
// tabs show (grid texts, band colours, visible tabs, alarms, selection) with the values
// worked out by hand.
#include "ResultsViewRig.h"
#include "analysis/ui/ResultsTableModel.h"
#include "core/FieldCatalogue.h"
#include "files/DataFileFormat.h"
#include "model/EditCommands.h"
#include "model/FolderTable.h"
#include "model/FolderUndo.h"
#include "model/RecordsStamp.h"
#include "model/NodeKeys.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include <sys/stat.h>

namespace {
// Drives the real results view over a parsed data file and checks what the user would see.
// ResultsViewRig owns the tree, the view and the scripted prompter; click() selects a group node,
// after which the tests read the table models, tabs, cumulative grid, alarms and clipboard text.
// The workspace, the preferences and the current measurement are global and the loaded folder is
// shared by all tests, so a test that changes them has to put them back where later ones depend on
// them. User actions are simulated with real mouse and key events where selection or scrolling
// matters, and with a direct signal where only the handler does.
QStringList GridRow(const ResultsTableModel* model, int row) {
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c)
        cells << model->data(model->index(row, c), Qt::DisplayRole).toString();
    return cells;
}

// A cell without a band gives an invalid variant, which turns into an invalid colour here and so
// cannot equal one of the expected colours.
QColor Background(const ResultsTableModel* model, int row, int col) {
    return model->data(model->index(row, col), Qt::BackgroundRole).value<QColor>();
}

// Written as plain numbers and not taken from the program's colour constants, so a change to those
// constants makes the tests fail.
const QColor kGreen(150, 255, 150), kOrange(255, 128, 0), kRed(255, 0, 0), kYellow(255, 255, 0);
} // namespace

class TestResultsView : public QObject {
    Q_OBJECT
    ResultsViewRig rig;
    // Refers into rig, so rig has to be declared before it; members are constructed in the order
    // of their declaration.
    ScriptedPrompter& prompts = rig.prompts;
    // Borrowed from the rig once it has been set up, and not valid after its tearDown().
    TreeManager* tree = nullptr;
    ResultsView* view = nullptr;

    void click(int mode, int group) { rig.click(mode, group); }

private slots:
    void initTestCase() {
        const QString path = QString::fromLocal8Bit(qgetenv("TREMORA_TEST_DATA")) + "/analysis/results.cd5";
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = f.readAll();
        DataFileContents contents;
        DataFileError error;
        QVERIFY2(ParseDataFile(std::string_view(bytes.constData(), size_t(bytes.size())), false, contents, error),
                 qPrintable(error.description));
        QCOMPARE(contents.folders.size(), size_t(1));
        Folder folder = contents.folders.front();
        // The parser is given only bytes and cannot know where they came from, so the name is
        // filled in as opening the file would do.
        folder.sFileName = path;
        rig.setUp(folder, true, QSize(1200, 800));
        QVERIFY(rig.nodeNo > 0);
        tree = rig.tree.get();
        view = rig.view.get();
    }

    void cleanupTestCase() { rig.tearDown(); }

    void handArmGroup() {
        click(ModeHAV, 1);
        QCOMPARE(gApp.gView, int16_t(ViewGroupTable));
        QCOMPARE(gWorkspace.gCurMeasurement, int16_t(1));
        const ResultsTableModel* m = view->calculatorModel[0];
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("No"));
        QCOMPARE(m->headerData(15, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Exposure Points"));
        // 2.50 over 8 hours reaches the action value in exactly 8 hours. The limit of 5 would take
        // 8 × (5 / 2.5)² = 32 hours, and times beyond a day are shown as ">24 hrs".
        QCOMPARE(GridRow(m, 0), (QStringList{"1", "09:05", "14/03/26", "01:00:00", "note 1", "2.50", "0.00", "0.00",
                                             "   ", "2.50", "08:00", ">24 hrs", "08:00", "2.50", "Yes", "100"}));
        // The vector sum of 3 and 4 is 5.00. Over 3 hours that is 5 × √(3 / 8) = 3.06, and 400 × 3
        // / 8 = 150 points.
        QCOMPARE(GridRow(m, 1), (QStringList{"2", "10:05", "14/03/26", "01:00:00", "note 2", "3.00", "4.00", "0.00",
                                             "   ", "5.00", "02:00", "08:00", "03:00", "3.06", "Yes", "150"}));
        QCOMPARE(GridRow(m, 2), (QStringList{"3", "11:05", "14/03/26", "01:00:00", "note 3", "1.00", "0.00", "0.00",
                                             "   ", "1.00", ">24 hrs", ">24 hrs", "02:00", "0.50", "No", "4"}));
        // √(2.50² + 3.06²) is 3.95 and 100 + 150 is 250. The third log is excluded, so its 4
        // points are missing from the total although its row shows them.
        QCOMPARE(GridRow(m, 3), (QStringList{"", "", "", "", "", "", "", "", "", "", "", "", "", "3.95", "", "250"}));
        QCOMPARE(Background(m, 0, 15), kOrange);
        QCOMPARE(Background(m, 1, 15), kOrange);
        QCOMPARE(Background(m, 2, 15), kGreen);
        QCOMPARE(Background(m, 3, 15), kOrange);
        QVERIFY(!m->data(m->index(0, 14), Qt::BackgroundRole).isValid());
        // Unit tool-tips over X, Y and Z only.
        QCOMPARE(m->data(m->index(0, 5), Qt::ToolTipRole).toString(), QString("ms-2"));
        QCOMPARE(m->data(m->index(0, 7), Qt::ToolTipRole).toString(), QString("ms-2"));
        QVERIFY(m->data(m->index(0, 9), Qt::ToolTipRole).toString().isEmpty());
        // Tabs: no VDV, cumulative data, no history, trend (HAV with 3 logs), no alarms.
        const QList<bool> visible{true, false, true, false, false, true, false};
        for (int t = 0; t < ResultsView::TabCount; ++t)
            QCOMPARE(view->tabVisible(t), visible[t]);
        QCOMPARE(view->listViewTab->tabText(2), QString("Cumulative Data"));
        QCOMPARE(view->listViewTab->currentIndex(), 0);
        // The current row is selected up to the column before the band.
        const auto selected = view->gridCalculator[0]->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 15);
        for (const QModelIndex& i : selected)
            QCOMPARE(i.row(), 0);
        // Cumulative data of measurement 1.
        QTableWidget* cum = view->gridCumulative2;
        QCOMPARE(cum->columnCount(), 4);
        QCOMPARE(cum->item(0, 0)->text(), QString("Filter"));
        QCOMPARE(cum->item(0, 1)->text(), QString("Wh"));
        QCOMPARE(cum->item(1, 0)->text(), QString("Aeq"));
        QCOMPARE(cum->item(2, 0)->text(), QString("Amax"));
        QCOMPARE(cum->item(2, 1)->text(), QString("5.00"));
        QCOMPARE(cum->item(3, 0)->text(), QString("Pmax"));
        QCOMPARE(cum->item(3, 1)->text(), QString("7.50"));
        QCOMPARE(cum->rowCount(), 4);
        QVERIFY(prompts.messages().isEmpty());
    }

    // A column the user resizes keeps its width for the run; building the table does not count.
    void resizedColumnWidthLastsForTheRun() {
        // Building the table sets column widths too, and the header reports those just like a drag
        // by the user. If they were stored, the preferences would change with every click on a
        // group.
        const auto before = gPrefs.gFieldWidths;
        click(ModeHAV, 1);
        QVERIFY(gPrefs.gFieldWidths == before);
        QTableView* grid = view->gridCalculator[0];
        const int duration = 3;
        QCOMPARE(view->calculatorModel[0]->headerData(duration, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString("Duration"));
        grid->horizontalHeader()->resizeSection(duration, 250);
        // The preference is kept by slot in the field set, not by grid column. The two need not
        // agree, since the listed fields choose the columns, so the slot is looked up by name.
        const int slot = FieldSlot(SetHARM, QStringLiteral("Duration"));
        // Stored widths have 15 units to a pixel: 250 × 15 = 3750.
        QCOMPARE(gPrefs.gFieldWidths[SetHARM][size_t(slot)], 3750);
        click(ModeHAV, 1); // rebuilt from the remembered width
        QCOMPARE(grid->columnWidth(duration), 250);
        gPrefs.gFieldWidths = before;
    }

    void rowSelectionMovesTheCurrentMeasurement() {
        click(ModeHAV, 1);
        QTableView* grid = view->gridCalculator[0];
        const ResultsTableModel* m = view->calculatorModel[0];
        // Emits the signal directly, so this covers the handler alone, without focus or a current
        // cell in the grid.
        emit grid->clicked(m->index(1, 3));
        QCOMPARE(gWorkspace.gCurMeasurement, int16_t(2));
        QCOMPARE(view->gridCumulative2->item(1, 1)->text(), QString("3.00"));
        // Moving the selection must refill the cumulative grid but keep the same model object, or
        // indexes held from before the click would dangle.
        QCOMPARE(m, view->calculatorModel[0]);
        QCOMPARE(grid->selectionModel()->selectedIndexes().first().row(), 1);
        // The totals row selects the last measurement.
        emit grid->clicked(m->index(3, 0));
        QCOMPARE(gWorkspace.gCurMeasurement, int16_t(3));
        QCOMPARE(grid->selectionModel()->selectedIndexes().first().row(), 2);
        gWorkspace.gCurMeasurement = 1;
    }

    void keyboardMovesTheCurrentMeasurement_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expected");
        QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << 3;
        QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << 1;
        // The last grid row is the totals row, which is no measurement, so Page Down and Ctrl+End
        // must both end on measurement 3.
        QTest::newRow("page down stops at the last measurement") << int(Qt::Key_PageDown) << int(Qt::NoModifier) << 3;
        QTest::newRow("ctrl+home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << 1;
        QTest::newRow("ctrl+end") << int(Qt::Key_End) << int(Qt::ControlModifier) << 3;
    }
    // The row of the selected cell becomes the current measurement, whichever way the cell
    // was selected.
    void keyboardMovesTheCurrentMeasurement() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expected);
        click(ModeHAV, 1);
        QTableView* grid = view->gridCalculator[0];
        const ResultsTableModel* m = view->calculatorModel[0];
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m->index(1, 2)).center());
        // The change may arrive through the event loop after the event itself, so these checks
        // poll and do not compare at once.
        QTRY_COMPARE(gWorkspace.gCurMeasurement, int16_t(2));
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(gWorkspace.gCurMeasurement, int16_t(expected));
        // The whole row up to the band column is highlighted, as after a click.
        QTRY_COMPARE(grid->selectionModel()->selectedIndexes().size(), 15);
        for (const QModelIndex& i : grid->selectionModel()->selectedIndexes())
            QCOMPARE(i.row(), expected - 1);
        // A second move goes on from there.
        QTest::keyClick(grid, Qt::Key_Up);
        // Starting from 3 the next Up must give 2, also after Page Down. That works only if the
        // grid's own current cell has left the totals row; otherwise the key would merely lead
        // from there back to 3. From 1 it stays at 1.
        QTRY_COMPARE(gWorkspace.gCurMeasurement, int16_t(std::max(1, expected - 1)));
        gWorkspace.gCurMeasurement = 1;
    }

    // Selecting a row leaves the grid scrolled sideways as the user left it.
    void rowSelectionKeepsTheSidewaysScroll() {
        // At 500 pixels the columns no longer fit, which the test needs in order to have something
        // to scroll.
        view->resize(500, 800);
        click(ModeHAV, 1);
        QTableView* grid = view->gridCalculator[0];
        const ResultsTableModel* m = view->calculatorModel[0];
        QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 0);
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        const int scrolled = grid->horizontalScrollBar()->value();
        // The last column before the band. It is in sight when scrolled fully to the right, so the
        // click itself gives no cause to scroll.
        const int last = m->columnCount() - 2;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m->index(2, last)).center());
        QTRY_COMPARE(gWorkspace.gCurMeasurement, int16_t(3));
        // The handler selects the whole row from column 0, and a selection that also made column 0
        // visible would jump back to the left.
        QCOMPARE(grid->horizontalScrollBar()->value(), scrolled);
        QTest::keyClick(grid, Qt::Key_Up);
        QTRY_COMPARE(gWorkspace.gCurMeasurement, int16_t(2));
        QCOMPARE(grid->horizontalScrollBar()->value(), scrolled);
        view->resize(1200, 800);
        gWorkspace.gCurMeasurement = 1;
    }

    // Every header fits as the header draws it: bold while a row is selected, with the
    // style's margins.
    void headersAreNeverCut_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("tab");
        QTest::newRow("calculator") << int(ModeHAV) << 1 << int(ResultsView::TabCalculator);
        // The tab number is also the index into gridCalculator, so one value picks both the
        // expected tab and its grid.
        QTest::newRow("vdv") << int(ModeWBV) << 2 << int(ResultsView::TabVdv);
    }
    void headersAreNeverCut() {
        QFETCH(int, mode);
        QFETCH(int, group);
        QFETCH(int, tab);
        click(mode, group);
        QTableView* grid = view->gridCalculator[size_t(tab)];
        QHeaderView* header = grid->horizontalHeader();
        // The header turns bold when a row is selected. Measuring with the normal font would
        // accept widths that cut the text as soon as the user clicks.
        QFont bold = header->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        for (int c = 0; c < header->count(); ++c) {
            const QString text = grid->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(grid->columnWidth(c) >= header->sectionSizeHint(c), qPrintable(text));
            QVERIFY2(grid->columnWidth(c) > fm.horizontalAdvance(text), qPrintable(text));
        }
    }

    // A long note in a later row widens the Note column (up to a limit) and is shown whole
    // in its tool-tip.
    void longNoteWidensItsColumnAndShowsInTheToolTip() {
        Measurement& m = gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(3);
        const QString old = m.sNote;
        m.sNote = "grinder handle loose, operator reports tingling after the second hour";
        // The view keeps the widest note between showings, so a record changed directly needs this
        // call before the new text is measured.
        RecordsChanged(); // changed here, not through the edit commands
        click(ModeHAV, 1);
        QTableView* grid = view->gridCalculator[0];
        const ResultsTableModel* model = view->calculatorModel[0];
        const int note = model->table().columnOf("Note");
        const int needed = QFontMetrics(grid->font()).horizontalAdvance(m.sNote);
        // Fonts differ between machines, so the column may either hold the whole note or have
        // reached the upper limit; both are right.
        QVERIFY(grid->columnWidth(note) > needed || grid->columnWidth(note) >= 400);
        QCOMPARE(model->data(model->index(2, note), Qt::ToolTipRole).toString(), m.sNote);
        QCOMPARE(model->data(model->index(0, note), Qt::ToolTipRole).toString(), QString("note 1"));
        m.sNote = QString(400, 'x');
        RecordsChanged();
        click(ModeHAV, 1);
        // 400 letters are meant to be wider than the limit, so the column has to stay narrower
        // than the text.
        QVERIFY(grid->columnWidth(note) < QFontMetrics(grid->font()).horizontalAdvance(m.sNote));
        // The widest note, not the one with the most characters.
        Measurement& other = gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(2);
        const QString otherOld = other.sNote;
        // Thirty narrow letters against twenty-two wide ones: choosing the note by its character
        // count would pick the wrong one and leave the column too small.
        other.sNote = QString(30, 'i');
        m.sNote = QString(22, 'W');
        RecordsChanged();
        click(ModeHAV, 1);
        // Checks the assumption behind the test, that the shorter text is the wider one in the
        // font in use, before the column is judged by it.
        QVERIFY(QFontMetrics(grid->font()).horizontalAdvance(m.sNote) >
                QFontMetrics(grid->font()).horizontalAdvance(other.sNote));
        QVERIFY(grid->columnWidth(note) > QFontMetrics(grid->font()).horizontalAdvance(m.sNote));
        // Both notes go back before the last RecordsChanged(), so that no later test sees a width
        // measured from these texts.
        other.sNote = otherOld;
        m.sNote = old;
        RecordsChanged();
    }

    // The widest note of a group is kept from one showing to the next; the edit commands
    // drop it when they change a note, and so do undo and redo.
    void noteWidthKeptUntilAnEdit() {
        click(ModeHAV, 1);
        QTableView* grid = view->gridCalculator[0];
        const int note = view->calculatorModel[0]->table().columnOf("Note");
        const int narrow = grid->columnWidth(note);
        const QString longNote = "grinder handle loose, operator reports tingling";
        // If the note fitted the narrow column anyway, none of the width comparisons below would
        // prove anything.
        QVERIFY(QFontMetrics(grid->font()).horizontalAdvance(longNote) > narrow);

        Measurement& m = gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(2);
        const QString old = m.sNote;
        // No RecordsChanged() follows, and the unchanged width shows that the kept value was used
        // and the notes were not measured again.
        m.sNote = longNote; // behind the commands' back: the kept width stands
        click(ModeHAV, 1);
        QCOMPARE(grid->columnWidth(note), narrow);
        m.sNote = old;

        // The edit command works on the current measurement and takes its text from the prompter,
        // so both have to be ready before the call.
        gWorkspace.gCurMeasurement = 2;
        prompts.inputs.enqueue(longNote);
        EditMeasurementNote();
        QCOMPARE(m.sNote, longNote);
        // There is no click after the edit: the command itself must refresh the grid shown.
        QVERIFY(grid->columnWidth(note) > QFontMetrics(grid->font()).horizontalAdvance(longNote));
        QUndoStack* stack = FolderUndoStack(1);
        QVERIFY(stack && stack->canUndo());
        stack->undo();
        // Looked up from the workspace again and not read through m, so the check also holds if
        // undo puts back a larger piece than the note.
        QCOMPARE(gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(2).sNote, old);
        click(ModeHAV, 1);
        QCOMPARE(grid->columnWidth(note), narrow);
        stack->redo();
        click(ModeHAV, 1);
        QVERIFY(grid->columnWidth(note) > narrow);
        stack->undo();
        ResetFolderUndo();
    }

    void wholeBodyGroupWithVdvTable() {
        click(ModeWBV, 2);
        QVERIFY(view->tabVisible(ResultsView::TabVdv));
        QVERIFY(!view->tabVisible(ResultsView::TabTrend));
        const ResultsTableModel* m = view->calculatorModel[0];
        // Whole-body exposure uses the largest axis, not the vector sum: 0.40 here. Its points are
        // (0.40 / 0.5)² × 100 = 64, and the action value is reached after 8 × (0.5 / 0.40)² = 12.5
        // hours.
        QCOMPARE(GridRow(m, 0), (QStringList{"1", "09:05", "14/03/26", "08:00:00", "note 1", "0.30", "0.40", "0.20",
                                             "   ", "12:30", ">24 hrs", "08:00", "0.40", "Yes", "0.40", "64"}));
        QCOMPARE(GridRow(m, 1), (QStringList{"2", "10:05", "14/03/26", "01:00:00", "note 2", "1.15", "0.50", "0.10",
                                             "   ", "01:31", "08:00", "08:00", "1.15", "Yes", "1.15", "529"}));
        // √(0.40² + 1.15²) gives 1.22 and 64 + 529 gives 593; the total is red although the first
        // log alone is green.
        QCOMPARE(GridRow(m, 2).mid(12), (QStringList{"1.22", "", "", "593"}));
        QCOMPARE(Background(m, 0, 15), kGreen);
        QCOMPARE(Background(m, 1, 15), kRed);
        QCOMPARE(Background(m, 2, 15), kRed);
        const ResultsTableModel* v = view->calculatorModel[1];
        QCOMPARE(GridRow(v, 0), (QStringList{"1", "09:05", "14/03/26", "08:00:00", "note 1", "8.00", "0.00", "0.00",
                                             "   ", "13:24", ">24 hrs", "08:00", "8.00", "Yes", "8.00"}));
        // 6.00 was measured in 1 hour and the exposure is 8 hours. VDV grows with the fourth root
        // of time, so the shift value is 6 × 8^(1/4) = 10.09.
        QCOMPARE(GridRow(v, 1), (QStringList{"2", "10:05", "14/03/26", "01:00:00", "note 2", "0.00", "0.00", "6.00",
                                             "   ", "05:17", ">24 hrs", "08:00", "10.09", "Yes", "6.00"}));
        // Fourth powers add up: 8⁴ = 4096 and 10.09⁴ ≈ 10368 together have the fourth root 10.97.
        QCOMPARE(GridRow(v, 2), (QStringList{"", "", "", "", "", "", "", "", "", "", "", "", "10.97", "", ""}));
        QCOMPARE(v->table().pointsColumn, -1);
        // The shift VDV was written back into the measurement.
        QCOMPARE(gWorkspace.gFolders.at(1).aGroups.at(2).aMeasurements.at(2).sngShiftVdv, 10.090757f);
    }

    void singleAxisPumpAlarms() {
        click(ModeSingle, 3);
        QVERIFY(view->tabVisible(ResultsView::TabAlarms));
        QVERIFY(!view->tabVisible(ResultsView::TabTrend)); // one measurement only
        QCOMPARE(view->lblAlarms->text(), QString("Pump Velocity Alarm"));
        QTableWidget* a = view->gridAlarms;
        QCOMPARE(a->rowCount(), 3);
        QCOMPARE(a->columnCount(), 3);
        // Row 0 and column 0 hold headings, so the limits start at (1, 1), and two categories by
        // two power classes make the four markers counted below.
        QCOMPARE(a->item(0, 1)->text(), QString("Power < 200kW"));
        QCOMPARE(a->item(2, 0)->text(), QString("Category 2"));
        QCOMPARE(QColor(view->alarmCellColour(1, 1)), kOrange); // category 1, below 200 kW: 4.0 is warning
        QCOMPARE(QColor(view->alarmCellColour(1, 2)), kYellow);
        QCOMPARE(QColor(view->alarmCellColour(2, 1)), kYellow);
        QCOMPARE(QColor(view->alarmCellColour(2, 2)), kGreen);
        QCOMPARE(view->alarmMarkers().size(), 4);
        // Single-axis: one value column; the serial family's "Peak" and the crest factor.
        QTableWidget* cum = view->gridCumulative6;
        QCOMPARE(cum->columnCount(), 2);
        QCOMPARE(cum->item(1, 0)->text(), QString("Veq"));
        QCOMPARE(cum->item(1, 1)->text(), QString("3.100"));
        QCOMPARE(cum->item(3, 0)->text(), QString("Peak"));
        QCOMPARE(cum->item(4, 0)->text(), QString("Crest Factor"));
        QCOMPARE(cum->item(4, 1)->text(), QString("3.25"));
        // The alarm tab's own results row with its totals rule (nothing to total here).
        QCOMPARE(GridRow(view->calculatorModel[6], 0),
                 (QStringList{"1", "09:05", "14/03/26", "01:00:00", "note 1", "3.100", "   ", "Yes"}));
        QCOMPARE(view->calculatorModel[6]->rowCount(), 1);
        // Going back to a group without alarms removes the markers.
        click(ModeHAV, 1);
        QCOMPARE(view->alarmMarkers().size(), 0);
    }

    void clipboardTextOfTheShownTab() {
        click(ModeHAV, 1);
        QFile golden(QString::fromLocal8Bit(qgetenv("TREMORA_TEST_DATA")) + "/analysis/results_clipboard.txt");
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // The program's copy of the first group equals the first table of tremora-cli results.
        const QString first = QString::fromUtf8(golden.readAll()).section("\r\n\r\nSeat", 0, 0);
        QCOMPARE(view->ClipboardText(), first);
        // The text always belongs to the tab in front, so the tab has to be chosen before each
        // call.
        view->listViewTab->setCurrentIndex(ResultsView::TabCumulative);
        QCOMPARE(view->ClipboardText(), QString("Parameter\tX\tY\tZ\t\r\nFilter\tWh\tWh\tWh\t\r\n"
                                                "Aeq\t2.50\t0.00\t0.00\t\r\nAmax\t5.00\t0.00\t0.00\t\r\n"
                                                "Pmax\t7.50\t0.00\t0.00\t\r\n"));
        click(ModeSingle, 3);
        view->listViewTab->setCurrentIndex(ResultsView::TabAlarms);
        // The words match the colours checked in the alarm test: orange is Warning, yellow is
        // Alert and green is OK.
        QCOMPARE(view->ClipboardText(), QString("\tPower < 200kW\tPower > 200kW\t\r\n"
                                                "Category 1\tWarning\tAlert\t\r\n"
                                                "Category 2\tAlert\tOK\t\r\n"));
        view->CopyViewToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), view->ClipboardText());
        QCOMPARE(ResultsView::instance(), view);
    }

    void missingPictureFallsBackToDefault() {
        Measurement& m = gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(1);
        gPrefs.gImagePath = "/nonexistent/pictures";
        m.sPicture = "drill.jpg";
        // Messages of earlier tests would otherwise be part of the exact list compared below.
        prompts.clear();
        click(ModeHAV, 1);
        QCOMPARE(prompts.messages(),
                 QStringList{"An Error Occurred Locating the Image: -\n\n/nonexistent/pictures/drill.jpg\n\n"
                             "Replacing measurement with the default image."});
        QCOMPARE(prompts.asked.first().title, QString("Image File not found"));
        // The missing name is cleared in the record itself, so showing the group again does not
        // raise the same message.
        QVERIFY(m.sPicture.isEmpty());
        QVERIFY(view->ToolPic->toolTip().isEmpty());
    }

    void relativePictureFolderJoinsDataPath_data() {
        QTest::addColumn<QString>("dataPath");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<QString>("expected");
        // A leading backslash marks the folder as lying below the data path. The parts are joined
        // with exactly one separator whether or not the data path ends in one, and backslashes
        // become slashes.
        QTest::newRow("data path with separator") << "/nonexistent/data/" << "\\Images" << "/nonexistent/data/Images/x.jpg";
        QTest::newRow("data path without separator") << "/nonexistent/data" << "\\Images" << "/nonexistent/data/Images/x.jpg";
        QTest::newRow("nested below data path") << "/nonexistent/data/" << "\\a\\b\\" << "/nonexistent/data/a/b/x.jpg";
        QTest::newRow("absolute folder unchanged") << "/nonexistent/data/" << "/nonexistent/pics" << "/nonexistent/pics/x.jpg";
    }
    void relativePictureFolderJoinsDataPath() {
        QFETCH(QString, dataPath);
        QFETCH(QString, imagePath);
        QFETCH(QString, expected);
        const QString oldData = gPrefs.gDataPath, oldImages = gPrefs.gImagePath;
        gPrefs.gDataPath = dataPath;
        gPrefs.gImagePath = imagePath;
        gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(1).sPicture = "x.jpg";
        prompts.clear();
        click(ModeHAV, 1);
        // Put back before the comparison, because a failing QCOMPARE returns from the function at
        // once and would leave the test paths in the preferences.
        gPrefs.gDataPath = oldData;
        gPrefs.gImagePath = oldImages;
        QCOMPARE(prompts.messages(), QStringList{"An Error Occurred Locating the Image: -\n\n" + expected +
                                                 "\n\nReplacing measurement with the default image."});
    }

    // A picture name from a data file never leads out of the image folder, nor to a file that
    // is not a regular one: such pictures count as missing.
    void hostilePictureNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("climbs out") << "../outside.png";
        QTest::newRow("FIFO") << "fifo.png";
    }
    void hostilePictureNames() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("pics"));
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        // A valid picture really exists at the place the name leads to, so the message can only
        // come from leaving the image folder, not from a missing file.
        QVERIFY(img.save(dir.filePath("outside.png")));
        // Opening a FIFO for reading waits until something writes to it, so the file type has to
        // be checked before opening; otherwise the program would hang here.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pics/fifo.png")).constData(), 0600), 0);
        gPrefs.gImagePath = dir.filePath("pics");
        Measurement& m = gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(1);
        m.sPicture = name;
        prompts.clear();
        click(ModeHAV, 1);
        QCOMPARE(prompts.messages().size(), 1);
        // The message shows folder and name joined as they stand, with ".." still in the path.
        QVERIFY(prompts.messages().first().startsWith("An Error Occurred Locating the Image: -\n\n" +
                                                      dir.filePath("pics/" + name)));
        QVERIFY(m.sPicture.isEmpty());
        QVERIFY(view->ToolPic->toolTip().isEmpty());
    }

    void pictureIsShownWithItsPath() {
        QTemporaryDir dir;
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(dir.filePath("saw.png")));
        gPrefs.gImagePath = dir.path();
        gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(1).sPicture = "saw.png";
        prompts.clear();
        click(ModeHAV, 1);
        QVERIFY(prompts.messages().isEmpty());
        QCOMPARE(view->ToolPic->toolTip(), dir.filePath("saw.png"));
        // The picture is one solid colour, so a pixel inside it stays blue even if the view scales
        // the image.
        QCOMPARE(view->ToolPic->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));
    }

    void fieldErrorIsReportedOnceAndTheTableGoesOn() {
        Measurement& m = gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(2);
        // 12 lies outside the sensitivity table, so the Sensitivity field has no text for this
        // measurement.
        m.iSensitivity = 12;
        // A picture name left by an earlier test would add a message about a missing image to the
        // list compared below.
        gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(1).sPicture.clear();
        // A short column list of number, Sensitivity and points. The points after the failing
        // column show that the rest of the row is still filled.
        gPrefs.gFieldIds[SetHARM][OutputScreen] = {1, 32, 19};
        prompts.clear();
        click(ModeHAV, 1);
        const ResultsTableModel* model = view->calculatorModel[0];
        QCOMPARE(GridRow(model, 1), (QStringList{"2", "", "150"}));
        QCOMPARE(GridRow(model, 0), (QStringList{"1", "10  mV/g", "100"}));
        GridRow(model, 1); // asking again reports nothing more
        // The report does not have to be there when the click returns, so the test waits for it.
        // Comparing the whole list afterwards also shows that reading the cell again added no
        // second message.
        QTRY_VERIFY(!prompts.messages().isEmpty());
        QCOMPARE(prompts.messages(), QStringList{"Error. Error Occured displaying field Sensitivity"});
        m.iSensitivity = 4;
        // Brings back the default column list; the widths and paths changed by the tests are reset
        // with it.
        gPrefs.reset();
    }
};

QTEST_MAIN(TestResultsView)
#include "tst_results_view.moc"
