// The download dialog (list, menus, sorting, OK/Cancel) and the progress box.
#include "core/AppState.h"
#include "core/ScriptedPrompter.h"
#include "instruments/AcquireDialogModel.h"
#include "instruments/ui/frmAcquireMain.h"
#include "instruments/ui/frmProgress.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {
// Three serial rows whose key order differs from their time order.
AcquireDialogModel SerialModel(const QString& label = QStringLiteral("HAV - RM5520H")) {
    // The layout has to come before the mark, the rows and the sort, since it creates the columns
    // they refer to. Each row gives nine texts, one per column. The last is the date and time as
    // year first digits, which sort correctly as plain text: the rows end up as k2 (4 March), k1
    // (5 March), k3 (1 April).
    AcquireDialogModel m;
    m.Load();
    m.SetSerialLayout();
    m.instrumentLabel = label;
    m.instrumentLabelVisible = true;
    m.MarkLogHeader(QStringLiteral("Tool"));
    m.AddRow("k1", {"05/03/2009", "10:00:00", "DRILL", "", "", "", "", "", "20090305100000"});
    m.AddRow("k2", {"04/03/2009", "08:30:00", "GRINDER", "", "", "", "", "", "20090304083000"});
    m.AddRow("k3", {"01/04/2009", "07:00:00", "SAW", "", "", "", "", "", "20090401070000"});
    m.SortBy(m.ColumnIndex(QStringLiteral("TimeOrder")), true);
    return m;
}

// Keys come in the current row order, so comparing them checks the sorting.
QStringList Keys(const AcquireDialogModel& m) {
    QStringList k;
    for (const auto& r : m.rows)
        k << r.key;
    return k;
}

// Titles include the ">" mark, so one comparison covers both the layout and the marked column.
QStringList Titles(const AcquireDialogModel& m) {
    QStringList t;
    for (const auto& c : m.columns)
        t << c.title;
    return t;
}

// Reads the ticks from the model, not from the list widget; the form tests use it to see that
// clicks in the window arrived there.
QStringList Checked(const AcquireDialogModel& m) {
    QStringList k;
    for (const auto& r : m.CheckedRows())
        k << r.key;
    return k;
}
} // namespace

// Tests of the model run without a window; tests of the form put frmAcquireMain over the same kind
// of model and check that each side follows the other. Both leave the user's choices in gApp,
// which is where results are checked.
class TestAcquireDialog : public QObject {
    Q_OBJECT

    ScriptedPrompter prompts;

private slots:
    void init() {
        // Cancel and the two tick-box choices live in gApp beyond a single dialog, so each test
        // and data row starts from their defaults.
        gApp.reset();
        prompts.clear();
        setPrompter(&prompts);
    }
    void cleanup() { setPrompter(nullptr); }

    void layouts() {
        AcquireDialogModel m = SerialModel();
        QCOMPARE(Titles(m), QStringList({"Date", "Time", "File Name", "Mode", "Employee", "Record", ">Tool", "Location",
                                         "TimeOrder"}));
        QCOMPARE(m.columns[3].widthPercent, 30.0);
        // TimeOrder has no width: it exists for sorting by date and is not shown.
        QCOMPARE(m.columns[8].widthPercent, 0.0);
        // Switching the layout replaces the nine serial columns instead of adding to them, and the
        // given log header becomes the first column. The USB widths add up to 97 percent of the
        // list.
        m.SetUsbLayout(QStringLiteral("Employee"));
        QCOMPARE(Titles(m), QStringList({"Employee", "Date", "Time", "Record", "Tool", "Location", "Mode"}));
        QList<double> widths;
        for (const auto& c : m.columns)
            widths << c.widthPercent;
        QCOMPARE(widths, QList<double>({18, 11, 10, 18, 11, 18, 11}));
    }

    // Every row starts from a model with Tool marked. A key that already carries ">" must not gain
    // a second one, and a key matching no column still removes the old mark, leaving none.
    void markLogHeader_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("tool");
        QTest::newRow("plain") << "Date" << ">Date" << "Tool";
        QTest::newRow("marked key") << ">Date" << ">Date" << "Tool";
        QTest::newRow("no such column") << "Nothing" << "Date" << "Tool";
        QTest::newRow("again Tool") << "Tool" << "Date" << ">Tool";
    }
    void markLogHeader() {
        QFETCH(QString, key);
        AcquireDialogModel m = SerialModel();
        m.MarkLogHeader(key);
        QTEST(m.columns[0].title, "date");
        QTEST(m.columns[6].title, "tool");
        // Counts the marks over all titles together: there may be one or none, never two.
        QCOMPARE(Titles(m).join("").count('>'), Titles(m).join("").contains(">") ? 1 : 0);
    }

    // The first click must behave the same whether or not Date already carries the mark.
    void dateClickTogglesTimeOrder_data() {
        QTest::addColumn<bool>("premarked");
        QTest::newRow("unmarked") << false;
        QTest::newRow("marked") << true;
    }
    void dateClickTogglesTimeOrder() {
        QFETCH(bool, premarked);
        AcquireDialogModel m = SerialModel();
        if (premarked)
            m.MarkLogHeader(QStringLiteral("Date"));
        // Marking a header moves no rows; they keep the ascending time order from SerialModel().
        QCOMPARE(Keys(m), QStringList({"k2", "k1", "k3"}));
        // A click on Date sorts by the hidden TimeOrder column. The rows are already ascending by
        // it, so this click turns them round: 1 April, 5 March, 4 March. Sorting the Date texts
        // downwards would give k1, k2, k3 instead.
        m.ColumnClick(0);
        QCOMPARE(Keys(m), QStringList({"k3", "k1", "k2"})); // by time, not by the dd/mm text
        QCOMPARE(m.columns[0].title, QStringLiteral(">Date"));
        QCOMPARE(m.columns[6].title, QStringLiteral("Tool"));
        m.ColumnClick(0);
        QCOMPARE(Keys(m), QStringList({"k2", "k1", "k3"}));
        QVERIFY(m.sortAscending);
        // The sort column stays 8, TimeOrder, although the click and the mark are on column 0.
        QCOMPARE(m.sortColumn, 8);
    }

    void otherColumnSortsByItsText() {
        AcquireDialogModel m = SerialModel();
        // The order was by TimeOrder until now, so the first click here sorts ascending: DRILL,
        // GRINDER, SAW. The second click on the same column reverses it.
        m.ColumnClick(2); // File Name
        QCOMPARE(Keys(m), QStringList({"k1", "k2", "k3"}));
        QCOMPARE(m.columns[2].title, QStringLiteral(">File Name"));
        m.ColumnClick(2);
        QCOMPARE(Keys(m), QStringList({"k3", "k2", "k1"}));
        m.ColumnClick(1); // Time: a new column starts ascending
        QCOMPARE(Keys(m), QStringList({"k3", "k2", "k1"}));
        // Ascending times (07:00, 08:30, 10:00) give the same row order as the descending names
        // before, so only this flag shows that the direction started afresh.
        QVERIFY(m.sortAscending);
    }

    // Menu entries are 0 all, 1 hand-arm, 2 WBV, 3 single and 4 custom. While the instrument label
    // is visible, it decides for all rows together and the Mode cells are ignored; when it is
    // hidden, each row is judged by its own Mode cell.
    void selectAndClearMenus_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("labelVisible");
        QTest::addColumn<int>("menu");
        QTest::addColumn<QStringList>("ticked");
        const QStringList all{"k2", "k1", "k3"};
        QTest::newRow("all rows") << "HAV - RM5520H" << true << 0 << all;
        QTest::newRow("HAV meter, hand-arm") << "HAV - RM5520H" << true << 1 << all;
        QTest::newRow("HAV meter, single") << "HAV - RM5520H" << true << 3 << QStringList();
        QTest::newRow("single meter, single") << "Single - RM5520S" << true << 3 << all;
        QTest::newRow("single meter, hand-arm") << "Single - RM5520S" << true << 1 << QStringList();
        QTest::newRow("hidden label uses Mode column, WBV") << "" << false << 2 << QStringList({"k1"});
        QTest::newRow("hidden label uses Mode column, custom") << "" << false << 4 << QStringList({"k3"});
    }
    void selectAndClearMenus() {
        QFETCH(QString, label);
        QFETCH(bool, labelVisible);
        QFETCH(int, menu);
        QFETCH(QStringList, ticked);
        AcquireDialogModel m = SerialModel(label);
        m.instrumentLabelVisible = labelVisible;
        const int mode = m.ColumnIndex(QStringLiteral("Mode"));
        // The rows are already sorted, so index 0 is k2, 1 is k1 and 2 is k3. That is why WBV is
        // expected to tick k1 and custom k3.
        m.rows[0].texts[mode] = QStringLiteral("HARM");
        m.rows[1].texts[mode] = QStringLiteral("WBV");
        m.rows[2].texts[mode] = QStringLiteral("Custom");
        m.SelectMenu(menu, true);
        QCOMPARE(Checked(m), ticked);
        // Everything is ticked first so that clearing has something to remove: the same entry must
        // clear exactly the rows it ticked before, which leaves three minus that number.
        m.SelectMenu(0, true);
        m.SelectMenu(menu, false);
        QCOMPARE(Checked(m).size(), 3 - ticked.size());
    }

    void okRefusedWithoutTicks() {
        AcquireDialogModel m = SerialModel();
        // Set beforehand to show that an accepted OK withdraws an earlier cancel.
        gApp.CancelRequested = true;
        QVERIFY(!m.Ok());
        // A refusal leaves the dialog open, so the user can tick a row and press OK again.
        QCOMPARE(m.result, AcquireDialogModel::Result::Open);
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].text, QStringLiteral("At least one file must be selected to download."));
        QCOMPARE(prompts.asked[0].title, QStringLiteral("Error"));
        QCOMPARE(prompts.asked[0].icon, Prompter::Icon::Exclamation);
        m.rows[1].checked = true;
        // Both choices are set against their defaults of true, so the checks on gApp can pass only
        // if Ok() copies them there.
        m.mergeFolders = false;
        m.combineLogs = false;
        QVERIFY(m.Ok());
        QVERIFY(!gApp.CancelRequested);
        QVERIFY(!gApp.MergeFoldersChoice);
        QVERIFY(!gApp.CombineLogsChoice);
        QCOMPARE(m.result, AcquireDialogModel::Result::Accepted);
    }

    void cancelKeepsChoices() {
        AcquireDialogModel m = SerialModel();
        // The change stays in the model: cancelling must not store it, so gApp still holds true
        // from the reset.
        m.mergeFolders = false;
        m.Cancel();
        QVERIFY(gApp.CancelRequested);
        QVERIFY(gApp.MergeFoldersChoice);
        QCOMPARE(m.result, AcquireDialogModel::Result::Cancelled);
    }

    // --- the form ---

    void formShowsModelAndMenus() {
        gApp.MergeFoldersChoice = false;
        AcquireDialogModel m = SerialModel(QStringLiteral("Single - RM5520S"));
        // Loading again takes the choices from gApp but keeps the rows and their order, as the
        // list checks below show.
        m.Load();
        // Hides the entries for other kinds of meter, which leaves all and single for this one.
        m.HideModeEntries({1, 2, 4});
        frmAcquireMain f(m);
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("Download Data"));
        QVERIFY(!f.chkMergeFolders->isChecked());
        QVERIFY(f.chkCombineLogs->isChecked());
        QCOMPARE(f.lblInstrument->text(), QStringLiteral("Single - RM5520S"));
        QCOMPARE(f.listHeaders->topLevelItemCount(), 3);
        QCOMPARE(f.listHeaders->topLevelItem(0)->text(2), QStringLiteral("GRINDER"));
        // A column of zero width is hidden altogether, while Mode, at 30 percent, stays visible.
        QVERIFY(f.listHeaders->isColumnHidden(8));
        QVERIFY(!f.listHeaders->isColumnHidden(3));
        QVERIFY(!f.mnuSelect[1]->isVisible());
        QVERIFY(f.mnuSelect[3]->isVisible());
        QCOMPARE(f.mnuClearMenu->title(), QStringLiteral("&ClearAll"));

        // The Mode cells are empty here; the label starting with Single makes this entry tick
        // every row.
        f.mnuSelect[3]->trigger();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.listHeaders->topLevelItem(i)->checkState(0), Qt::Checked);
        // A tick removed in the list reaches the model.
        f.listHeaders->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        // Row 1 in time order is k1, so k2 and k3 stay ticked.
        QCOMPARE(Checked(m), QStringList({"k2", "k3"}));
        f.mnuClear[0]->trigger();
        QVERIFY(Checked(m).isEmpty());
    }

    void columnWidthsFollowTheList_data() {
        QTest::addColumn<bool>("usb");
        QTest::newRow("serial") << false;
        QTest::newRow("usb") << true;
    }
    // The widths are shares of the list's real width: when shown at the dialog's own size
    // and again after a resize.
    void columnWidthsFollowTheList() {
        QFETCH(bool, usb);
        AcquireDialogModel m = SerialModel();
        if (usb) {
            // The serial rows are dropped with their layout because their nine texts belong to
            // other columns. The new row follows the USB order, with its record padded by eleven
            // spaces to 16 characters.
            m.SetUsbLayout(QStringLiteral("Tool"));
            m.rows.clear();
            m.AddRow("k0", {"DRILL", "05/03/2009", "10:00:00", "", QStringLiteral("Rec 7").rightJustified(16), "", "HARM"});
        }
        QWidget owner;
        owner.resize(1600, 1000);
        owner.show();
        frmAcquireMain f(m, &owner);
        f.show();
        // The list gets its real width only once the window is laid out and shown; measuring
        // earlier would compare against a provisional size.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const auto check = [&] {
            const int width = f.listHeaders->viewport()->width();
            // Guards against a list that was never laid out, where tiny widths could match their
            // shares by accident.
            QVERIFY(width > 400);
            int sum = 0, expected = 0;
            for (int c = 0; c < m.columns.size(); ++c) {
                const double pct = m.columns[c].widthPercent;
                if (pct <= 0)
                    continue;
                // Fractions of a pixel are cut off: 18 percent of 705 is 126.9 and gives 126. Each
                // column can therefore lose a little, so the sum is compared with the sum of the
                // cut shares, not with the full width.
                QCOMPARE(f.listHeaders->columnWidth(c), int(width * pct / 100.0));
                sum += f.listHeaders->columnWidth(c);
                expected += int(width * pct / 100.0);
            }
            QCOMPARE(sum, expected);
            // The visible columns must fill most of the list. With the USB shares from layouts()
            // and a width of 700 they take 679 pixels, against a limit of 595.
            QVERIFY(sum > width * 0.85);
        };
        check();
        // At the opening size every column shows its texts whole.
        for (int c = 0; c < m.columns.size(); ++c)
            if (m.columns[c].widthPercent > 0) {
                // The width is kept before resizeColumnToContents() overwrites it with the width
                // the texts need, so that the two can be compared.
                const int opening = f.listHeaders->columnWidth(c);
                f.listHeaders->resizeColumnToContents(c);
                QVERIFY2(opening >= f.listHeaders->columnWidth(c), qPrintable(m.columns[c].title + QString(" %1 %2 %3").arg(opening).arg(f.listHeaders->columnWidth(c)).arg(f.width())));
            }
        f.resize(f.width() + 1, f.height()); // the shares again
        // The one-pixel resize makes the form lay out the shares again after the loop replaced
        // them. Resizing is handled through events, so the result is polled for instead of read at
        // once.
        QTRY_VERIFY(f.listHeaders->columnWidth(1) == int(f.listHeaders->viewport()->width() * m.columns[1].widthPercent / 100.0));
        if (usb) { // the record, padded to 16 on the left, shows right-aligned and readable
            QTreeWidgetItem* item = f.listHeaders->topLevelItem(0);
            QCOMPARE(f.listHeaders->headerItem()->text(4), QStringLiteral("Record"));
            // The padding is removed for display and the cell is aligned right instead.
            QCOMPARE(item->text(4), QStringLiteral("Rec 7"));
            QCOMPARE(item->textAlignment(4), int(Qt::AlignRight | Qt::AlignVCenter));
            QCOMPARE(item->text(2), QStringLiteral("10:00:00"));
        }
        f.resize(f.width() + 300, f.height());
        // Waits until the wider size has reached the list, or check() could measure the old one.
        QTRY_VERIFY(f.listHeaders->viewport()->width() > 700);
        check();
    }

    void formHeaderClick() {
        AcquireDialogModel m = SerialModel();
        frmAcquireMain f(m);
        f.show();
        // The header's signal is sent directly, so the test needs no mouse position. The first
        // click reverses the time order and brings the latest row, SAW, to the top; the second
        // brings back GRINDER, and the list must be refilled each time.
        emit f.listHeaders->header()->sectionClicked(0);
        QCOMPARE(f.listHeaders->headerItem()->text(0), QStringLiteral(">Date"));
        QCOMPARE(f.listHeaders->topLevelItem(0)->text(2), QStringLiteral("SAW"));
        emit f.listHeaders->header()->sectionClicked(0);
        QCOMPARE(f.listHeaders->topLevelItem(0)->text(2), QStringLiteral("GRINDER"));
    }

    void formOkAndCancel() {
        {
            AcquireDialogModel m = SerialModel();
            frmAcquireMain f(m);
            f.show();
            f.cmdOK->click();
            QVERIFY(f.isVisible()); // refused
            QCOMPARE(prompts.messages(), QStringList({"At least one file must be selected to download."}));
            // The third row in time order is k3, the only key expected among the ticked ones after
            // OK.
            f.listHeaders->topLevelItem(2)->setCheckState(0, Qt::Checked);
            f.chkCombineLogs->setChecked(false);
            f.cmdOK->click();
            QVERIFY(!f.isVisible());
            QCOMPARE(m.result, AcquireDialogModel::Result::Accepted);
            QCOMPARE(Checked(m), QStringList({"k3"}));
            QVERIFY(!gApp.CombineLogsChoice);
        }
        {
            AcquireDialogModel m = SerialModel();
            frmAcquireMain f(m);
            f.show();
            // Closing the window counts as Cancel. The accepted OK in the block before left the
            // flag false, so finding it true here proves the point.
            QVERIFY(f.close()); // the window's close box
            QVERIFY(gApp.CancelRequested);
            QCOMPARE(m.result, AcquireDialogModel::Result::Cancelled);
        }
        {
            // The block above left the flag set; without this line the Escape check would pass
            // whatever the key did.
            gApp.CancelRequested = false;
            AcquireDialogModel m = SerialModel();
            frmAcquireMain f(m);
            f.show();
            QTest::keyClick(&f, Qt::Key_Escape);
            QVERIFY(gApp.CancelRequested);
            QVERIFY(!f.isVisible());
        }
    }

    void progressBox() {
        frmProgress p;
        // Set before the box first appears, to prove that loading it removes a cancel left from an
        // earlier download.
        gApp.CancelRequested = true;
        p.setProgressText(QStringLiteral("Capturing Logs..."));
        p.showBox(true);
        QVERIFY(!gApp.CancelRequested); // loading clears it
        QCOMPARE(p.windowTitle(), QStringLiteral("Download Progress"));
        QCOMPARE(p.lblProgress->text(), QStringLiteral("Capturing Logs..."));
        QCOMPARE(p.cmdCancel->text(), QStringLiteral("Cancel"));
        p.cmdCancel->click();
        QVERIFY(gApp.CancelRequested);
        QVERIFY(!p.isVisible());
        // Cancel unloads the box as well as hiding it, so the next showBox() loads it anew and
        // clears the flag again.
        QVERIFY(!p.loaded());
        // Showing again while loaded keeps a pending cancel.
        p.showBox(false);
        // Set only after the box was loaded again, since that load would have cleared it. The
        // second showBox() finds the box loaded and must leave the user's cancel standing.
        gApp.CancelRequested = true;
        p.showBox(false);
        QVERIFY(gApp.CancelRequested);
    }
};

// Each private slot runs as a test, with init() and cleanup() around each data row, inside the
// application object that the forms need.
QTEST_MAIN(TestAcquireDialog)
#include "tst_acquire_dialog.moc"
