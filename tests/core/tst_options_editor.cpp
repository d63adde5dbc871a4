// The settings dialog's rules without widgets: the field-list editor, the criteria units
// and what OK writes into the preferences.
#include "core/AppState.h"
#include "core/FieldCatalogue.h"
#include "core/OptionsEditor.h"

#include <QLocale>
#include <QTest>

namespace {
// Splitting an empty string would give a list with one empty entry, so that case returns an empty
// list. This lets "" in the test rows stand for an empty box.
QStringList Names(const QString& s) { return s.isEmpty() ? QStringList() : s.split(QLatin1Char(',')); }

// Ids are the catalogue slot plus one. This keeps 0 free of any field and lets the sign carry
// meaning: a negated id marks a field that is available but not in use.
int16_t IdOf(int set, const char* name) { return static_cast<int16_t>(FieldSlot(set, QString::fromLatin1(name)) + 1); }

// The sign takes part in the comparison, so a field's positive and negated ids count as different
// entries.
bool Holds(const FieldIdList& list, int16_t id) { return std::find(list.begin(), list.end(), id) != list.end(); }
} // namespace

// Most tests fill an OptionsEditor from gPrefs with load(), edit it, and write it back with
// ApplyOptions() or writeFieldIds() before reading gPrefs again. The table-driven tests instead
// set the boxes directly or call the unit conversions on their own. Since gApp and gPrefs are
// shared globals, each test depends on init() for its starting values.
class TestOptionsEditor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and every data row, so an edit to the globals
    // in one row can't reach the next. The C locale fixes the decimal point that texts such as
    // "2.5" expect.
    void init() {
        QLocale::setDefault(QLocale::c());
        gApp.reset();
        gPrefs.reset();
    }

    // Boxes are written as comma-separated names, and selections are zero-based with -1 for none.
    // The output column is 0 for Screen, 1 for Clipboard and 2 for Print, which matters because
    // several rules hold for only some outputs.
    void editorRules_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("selAvailable");
        QTest::addColumn<int>("selCurrent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("availableAfter");
        QTest::addColumn<QString>("currentAfter");
        QTest::addColumn<int>("selAvailableAfter");
        QTest::addColumn<int>("selCurrentAfter");

        // Exposure Points sits at index 3, the last place, so rows that select 3 exercise its
        // special rules and rows that select 2 exercise the entry just above it.
        const QString cur = QStringLiteral("No,Time,Note,Exposure Points");
        // Add
        QTest::newRow("add above a last Exposure Points")
            << "add" << 0 << "Employee,Tool,Range" << cur << 1 << -1 << ""
            << "Employee,Range" << "No,Time,Note,Tool,Exposure Points" << 1 << 3;
        // With no Exposure Points at the end, Tool is appended at index 2 and selected there.
        // Index 1 no longer exists in the available box, so its selection falls back to 0.
        QTest::newRow("add the last available selects the new last")
            << "add" << 0 << "Employee,Tool" << "No,Time" << 1 << 0 << "" << "Employee" << "No,Time,Tool" << 0 << 2;
        QTest::newRow("add the only available")
            << "add" << 2 << "Tool" << "No" << 0 << -1 << "" << "" << "No,Tool" << -1 << 1;
        // The empty box is tested before the missing selection: both are true here, yet no message
        // comes back. The next row has a field to add and does get the message.
        QTest::newRow("add with nothing available does nothing")
            << "add" << 0 << "" << cur << -1 << 0 << "" << "" << cur << -1 << 0;
        QTest::newRow("add without a selection")
            << "add" << 0 << "Tool" << cur << -1 << 0 << "Please select an item to Add from the Available Fields list."
            << "Tool" << cur << -1 << 0;
        // Remove
        QTest::newRow("remove into the available selection")
            << "remove" << 0 << "Employee,Tool" << cur << 1 << 1 << "" << "Employee,Time,Tool" << "No,Note,Exposure Points"
            << 1 << 1;
        // With no selection to insert at, Time goes to the end of the available box and is
        // selected at index 1. Current loses its last entry, so its selection drops from 1 to 0.
        QTest::newRow("remove to the end when nothing is selected there")
            << "remove" << 1 << "Employee" << "No,Time" << -1 << 1 << "" << "Employee,Time" << "No" << 1 << 0;
        QTest::newRow("remove Exposure Points on Screen")
            << "remove" << 0 << "" << cur << -1 << 3
            << "Exposure Points must be selected in Current Fields and cannot be removed." << "" << cur << -1 << 3;
        // The field that Screen refuses to give up can leave the Clipboard list. The empty
        // available box gains its first entry and selects it, while the current selection moves
        // from 3 to 2.
        QTest::newRow("remove Exposure Points on Clipboard")
            << "remove" << 1 << "" << cur << -1 << 3 << "" << "Exposure Points" << "No,Time,Note" << 0 << 2;
        QTest::newRow("remove without a selection")
            << "remove" << 0 << "" << cur << -1 << -1 << "Please select an item to Remove from the Current Fields list."
            << "" << cur << -1 << -1;
        // As with Add, an empty source box is silent even though nothing is selected, and the
        // other box keeps its selection.
        QTest::newRow("remove from an empty list does nothing")
            << "remove" << 0 << "Tool" << "" << 0 << -1 << "" << "Tool" << "" << 0 << -1;
        // Move Up
        QTest::newRow("up without a selection")
            << "up" << 0 << "" << cur << -1 << -1 << "Please select an item from Current Fields to Move Up." << "" << cur
            << -1 << -1;
        QTest::newRow("up the first")
            << "up" << 0 << "" << cur << -1 << 0 << "The first item in Current Fields cannot be moved higher." << "" << cur
            << -1 << 0;
        QTest::newRow("up Exposure Points on Screen")
            << "up" << 0 << "" << cur << -1 << 3
            << "Exposure Points must be the last item in Current Fields and is not moveable." << "" << cur << -1 << 3;
        // Note is at index 1, so one step up would make it the first printed field. The next row
        // runs the same lists on Screen, where the move is allowed.
        QTest::newRow("up the second Note on Print")
            << "up" << 2 << "" << "No,Note,Time" << -1 << 1
            << "Note cannot be printed first and therefore not advanced any higher in Current Fields." << ""
            << "No,Note,Time" << -1 << 1;
        QTest::newRow("up the second Note on Screen")
            << "up" << 0 << "" << "No,Note,Time" << -1 << 1 << "" << "" << "Note,No,Time" << -1 << 0;
        // The rule that Exposure Points stays last does not hold on Print, so it swaps with Note
        // and the selection follows it from 3 to 2.
        QTest::newRow("up Exposure Points on Print")
            << "up" << 2 << "" << cur << -1 << 3 << "" << "" << "No,Time,Exposure Points,Note" << -1 << 2;
        // Move Down
        QTest::newRow("down without a selection")
            << "down" << 0 << "" << cur << -1 << -1 << "Please select an item from Current Fields to Move Down." << ""
            << cur << -1 << -1;
        // Moving the last entry down is silent, unlike moving the first one up, which returns a
        // message.
        QTest::newRow("down the last does nothing") << "down" << 1 << "" << cur << -1 << 3 << "" << "" << cur << -1 << 3;
        // Note at index 2 would have to swap with Exposure Points at index 3, which must stay last
        // on Screen. The Clipboard row below makes that same swap.
        QTest::newRow("down onto Exposure Points on Screen")
            << "down" << 0 << "" << cur << -1 << 2
            << "The selection will not move further, Exposure Points must be the last item." << "" << cur << -1 << 2;
        QTest::newRow("down onto Exposure Points on Clipboard")
            << "down" << 1 << "" << cur << -1 << 2 << "" << "" << "No,Time,Exposure Points,Note" << -1 << 3;
        QTest::newRow("down") << "down" << 0 << "" << cur << -1 << 0 << "" << "" << "Time,No,Note,Exposure Points" << -1 << 1;
    }

    void editorRules() {
        QFETCH(QString, op);
        QFETCH(int, output);
        QFETCH(QString, available);
        QFETCH(QString, current);
        QFETCH(int, selAvailable);
        QFETCH(int, selCurrent);
        QFETCH(QString, message);

        OptionsEditor e;
        e.output = output;
        e.boxAvailable = Names(available);
        e.boxCurrent = Names(current);
        e.selAvailable = selAvailable;
        e.selCurrent = selCurrent;
        // Any op other than "add", "remove" or "up" runs moveDown(), so a misspelt op in a new row
        // would test the wrong method without complaint.
        const QString said = op == "add"      ? e.add()
                             : op == "remove" ? e.remove()
                             : op == "up"     ? e.moveUp()
                                              : e.moveDown();
        QCOMPARE(said, message);
        // QTEST compares with the named column of the current row, which is why the "After"
        // columns are not fetched above.
        QTEST(e.boxAvailable.join(QLatin1Char(',')), "availableAfter");
        QTEST(e.boxCurrent.join(QLatin1Char(',')), "currentAfter");
        QTEST(e.selAvailable, "selAvailableAfter");
        QTEST(e.selCurrent, "selCurrentAfter");
        // Only a change marks the lists as edited.
        const bool changed = e.boxAvailable != Names(available) || e.boxCurrent != Names(current);
        QCOMPARE(e.listsChanged, changed);
    }

    // Positive ids fill the current box in stored order, so Time stays ahead of No, and the
    // negated Tool id lands in the available box. Neither 0 nor 99 produces an entry.
    void loadBuildsListsFromIds() {
        gPrefs.gFieldIds[SetHARM][OutputPrint] = FieldIdList{IdOf(SetHARM, "Time"), IdOf(SetHARM, "No"),
                                                             static_cast<int16_t>(-IdOf(SetHARM, "Tool")), 0, 99};
        // load() takes the output to show from gApp, so this must be set first for the boxes to
        // hold the Print list prepared above.
        gApp.gOptionsOutput = OutputPrint;
        OptionsEditor e;
        e.load(gPrefs);
        QCOMPARE(e.boxCurrent, QStringList({"Time", "No"}));
        QCOMPARE(e.boxAvailable, QStringList({"Tool"})); // ids past the catalogue are dropped
        QCOMPARE(e.output, int(OutputPrint));
        // The boxes alternate action and limit values: box 2*i is action i and box 2*i+1 is limit
        // i. Box 9 is therefore limit 4.
        QCOMPARE(e.criteria[0], gPrefs.gActionValue[0]);
        QCOMPARE(e.criteria[1], gPrefs.gLimitValue[0]);
        QCOMPARE(e.criteria[9], gPrefs.gLimitValue[4]);
    }

    // An Add on Screen survives switching to Clipboard, and OK writes it.
    void switchingOutputKeepsTheEdit() {
        OptionsEditor e;
        e.load(gPrefs);
        // After init() the output is 0, so the Add below edits the Screen list.
        QCOMPARE(gApp.gOptionsOutput, int16_t(0));
        // indexOf() gives -1 if Tool is not available. add() would then return its "select an
        // item" message, and the next check would stop the test.
        e.selAvailable = e.boxAvailable.indexOf(QStringLiteral("Tool"));
        QVERIFY(e.add().isEmpty());
        e.choose(SetHARM, OutputClipboard);
        QCOMPARE(gApp.gOptionsOutput, int16_t(OutputClipboard));
        // Each output has its own lists, so the Tool added on Screen must not show up among the
        // Clipboard fields.
        QVERIFY(!e.boxCurrent.contains(QStringLiteral("Tool")));
        // Screen is no longer the output on show, so its edit reaches gPrefs only if choose() kept
        // it and ApplyOptions() writes more than the visible lists.
        ApplyOptions(e, OptionsValues{}, gPrefs);
        const FieldIdList& screen = gPrefs.gFieldIds[SetHARM][OutputScreen];
        const int16_t tool = IdOf(SetHARM, "Tool");
        QVERIFY(Holds(screen, tool));
        QVERIFY(!Holds(screen, static_cast<int16_t>(-tool)));
        // just above the last Exposure Points
        const auto ep = std::find(screen.begin(), screen.end(), IdOf(SetHARM, "Exposure Points"));
        // The test against begin() has to come first, because stepping back from the first element
        // is undefined.
        QVERIFY(ep != screen.begin() && *(ep - 1) == tool);
        QVERIFY(Holds(gPrefs.gFieldIds[SetHARM][OutputClipboard], static_cast<int16_t>(-tool)));
    }

    void okWritesEveryValue() {
        // These two start with values that differ from the defaults the test relies on, so that
        // keeping the port and clearing the 3D flag are both visible after OK.
        gPrefs.gUse3D = true;
        gPrefs.gSerialPort = 7;
        OptionsEditor e;
        e.load(gPrefs);
        // Criteria travel through the editor itself, while the other settings are passed in
        // OptionsValues. Only box 0 is edited, so the limit in box 1 must still be 5.0 at the end.
        QVERIFY(e.setCriterionText(0, QStringLiteral("3.5"), QStringLiteral("Metric "), QStringLiteral("e*10 -5")).isEmpty());
        OptionsValues v;
        v.groupBy = QStringLiteral("Employee");
        v.company = QStringLiteral("Acme Ltd");
        v.logoFile = QStringLiteral("/tmp/logo.bmp");
        v.dataPath = QStringLiteral("/data/");
        v.imagePath = QStringLiteral("/data/pics");
        v.wbvExpPoints = 1;
        v.lineWidth = 4;
        v.displayUnits = QStringLiteral("Metric ");
        v.dbReference = QStringLiteral("e*10 -6");
        ApplyOptions(e, v, gPrefs);
        QCOMPARE(gPrefs.gDefaultGroupBy, QStringLiteral("Employee"));
        QCOMPARE(gPrefs.gCompany, QStringLiteral("Acme Ltd"));
        QCOMPARE(gPrefs.gLogoFile, QStringLiteral("/tmp/logo.bmp"));
        QCOMPARE(gPrefs.gDataPath, QStringLiteral("/data/"));
        QCOMPARE(gPrefs.gImagePath, QStringLiteral("/data/pics"));
        QCOMPARE(gPrefs.gSerialPort, int16_t(7)); // no port entry selected keeps it
        QCOMPARE(gPrefs.gWbvExpPoints, int16_t(1));
        QCOMPARE(gPrefs.gUse3D, false);           // OK always goes back to 2D charts
        QCOMPARE(gPrefs.gLineWidth, int16_t(4));
        QCOMPARE(gPrefs.gDisplayUnits, QStringLiteral("Metric ")); // with its blank
        QCOMPARE(gPrefs.gDbReference, QStringLiteral("e*10 -6"));
        QCOMPARE(gPrefs.gActionValue[0], 3.5);
        QCOMPARE(gPrefs.gLimitValue[0], 5.0);
    }

    // The stored "Location" survives although OK passes "Weekday". Port 3 is still written, so a
    // grouping that is not taken over does not hold up the other values.
    void groupingOutsideTheListIsKept() {
        gPrefs.gDefaultGroupBy = QStringLiteral("Location");
        OptionsEditor e;
        e.load(gPrefs);
        OptionsValues v;
        v.groupBy = QStringLiteral("Weekday");
        v.serialPort = 3;
        ApplyOptions(e, v, gPrefs);
        QCOMPARE(gPrefs.gDefaultGroupBy, QStringLiteral("Location"));
        QCOMPARE(gPrefs.gSerialPort, int16_t(3));
    }

    // Worked values: 2.5 * 3.28084 = 8.202 shows as 8.2, and 5 / 9.80665 = 0.5099 shows as 0.51.
    // For dB, 20 * log10(2.5 / 1e-6) = 127.96, and the reference 1e-5 lowers that by 20.
    void unitsShowAndRoundTrip_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<double>("metric");
        QTest::addColumn<QString>("shown");
        QTest::newRow("metric") << "Metric " << "e*10 -5" << 2.5 << "2.5";
        QTest::newRow("metric stored without its blank") << "metric" << "" << 1.15 << "1.15";
        QTest::newRow("imperial") << "Imperial" << "e*10 -5" << 2.5 << "8.2";
        QTest::newRow("g") << "g" << "e*10 -5" << 5.0 << "0.51";
        QTest::newRow("dB 10-6") << "dB" << "e*10 -6" << 2.5 << "127.96";
        QTest::newRow("dB 10-5") << "dB" << "e*10 -5" << 2.5 << "107.96";
        // The logarithm of 0 has no finite value, so 0 is shown instead.
        QTest::newRow("dB of 0 shows 0") << "dB" << "e*10 -6" << 0.0 << "0";
        QTest::newRow("metric 0") << "Metric " << "" << 0.0 << "0";
    }

    void unitsShowAndRoundTrip() {
        QFETCH(QString, unit);
        QFETCH(QString, reference);
        QFETCH(double, metric);
        QFETCH(QString, shown);
        QCOMPARE(CriterionText(metric, unit, reference), shown);
        // Typing the shown text back gives the metric value within the two-decimal rounding.
        const auto back = CriterionFromText(shown, unit, reference);
        // The result can be empty, so it is checked before the lines below dereference it.
        QVERIFY(back);
        // A relative error can't be formed for 0, so zero is compared directly. dB is left out
        // there because 0 dB means the reference level itself, not zero. For imperial, 8.2 /
        // 3.28084 = 2.4994, well within 1% of 2.5.
        if (metric != 0)
            QVERIFY2(std::abs(*back - metric) / metric < 0.01, qPrintable(QString::number(*back)));
        else if (unit != QLatin1String("dB"))
            QCOMPARE(*back, 0.0);
    }

    void typedDbValueUsesTheReference() {
        // 10^(120/20) * 1e-6 = 1 and 10^(100/20) * 1e-5 = 1, so the two references reach the same
        // acceleration from levels 20 dB apart.
        QCOMPARE(*CriterionFromText(QStringLiteral("120"), QStringLiteral("dB"), QStringLiteral("e*10 -6")), 1.0);
        QCOMPARE(*CriterionFromText(QStringLiteral("100"), QStringLiteral("dB"), QStringLiteral("e*10 -5")), 1.0);
    }

    // Text that is no number stores 0 and says so; a start of a number ("", "-", "1e")
    // stores 0 without a word while the user types on.
    void invalidCriterionStoresZero_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Error. Invalid character entered");
        QTest::newRow("letters") << "2.5x" << invalid;
        QTest::newRow("two points") << "1.2.3" << invalid;
        QTest::newRow("sign only") << "-"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("exponent begun") << "1e"
                                        << "";
    }

    // The 0 replaces the value that load() put in box 1 whether or not a message is returned, and
    // box 0 keeps its loaded 2.5.
    void invalidCriterionStoresZero() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        OptionsEditor e;
        e.load(gPrefs);
        QCOMPARE(e.setCriterionText(1, text, QStringLiteral("Metric "), {}), message);
        QCOMPARE(e.criteria[1], 0.0);
        QCOMPARE(e.criteria[0], 2.5);
    }

    // The criteria OK checks: the first box at fault, in the unit shown.
    void checkCriteria_data() {
        // A badBox of -1 means that no box is at fault.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("badBox");
        QTest::addColumn<QString>("message");
        QTest::newRow("all fine") << 0 << "3"
                                  << "Metric " << -1 << "";
        // A lone "-" passes silently while typing, but it is an error once the criteria are
        // checked for OK.
        QTest::newRow("custom vdv limit unfinished") << 9 << "-"
                                                     << "Metric " << 9 << "Error. Invalid character entered";
        // The upper bound is exclusive, so 1000 itself is refused.
        QTest::newRow("wbv rms limit too big")
            << 3 << "1000"
            << "Metric " << 3
            << "Error. Whole Body Vibration RMS Limit Value must be greater than 0 and less than 1000.";
        // The bound in the message is converted to the shown unit: 1000 * 3.28084 = 3280.84.
        QTest::newRow("ceiling in feet")
            << 1 << "-1"
            << "Imperial" << 1
            << "Error. Hand Arm Vibration Limit Value must be greater than 0 and less than 3280.84.";
        // The value is in range on its own but not below its paired limit. The fault is reported
        // on the action box 6, not on the limit box 7.
        QTest::newRow("custom rms pair")
            << 6 << "2"
            << "Metric " << 6
            << "Error. Custom RMS Action Value must be less than the Custom RMS Limit Value.";
    }
    void checkCriteria() {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QString, unit);
        OptionsEditor e;
        e.load(gPrefs);
        std::array<QString, kCriteriaBoxCount> texts;
        for (int i = 0; i < kCriteriaBoxCount; ++i)
            texts[size_t(i)] = CriterionText(e.criteria[size_t(i)], unit, "e*10 -5");
        texts[size_t(box)] = text;
        // checkCriteria() uses the typed texts along with the editor's state, so the entry goes
        // into both. The message returned here is ignored because only the later check is under
        // test.
        e.setCriterionText(box, text, unit, "e*10 -5");
        // -2 is neither a box index nor the -1 for "no fault", so the test fails if
        // checkCriteria() leaves this unset.
        int bad = -2;
        QTEST(e.checkCriteria(texts, unit, "e*10 -5", bad), "message");
        QTEST(bad, "badBox");
    }

    // Current names become positive ids in order, and the unknown one leaves no gap: Shift VDV
    // moves up to index 1. The available Tool follows with a negated id, and the entry after it is
    // 0.
    void unknownNamesAreDroppedWhenIdsAreRebuilt() {
        OptionsEditor e;
        e.load(gPrefs);
        e.current[SetVDV][OutputPrint] = QStringList({"No", "Nonsense", "Shift VDV"});
        e.available[SetVDV][OutputPrint] = QStringList({"Tool"});
        e.writeFieldIds(gPrefs);
        const FieldIdList& ids = gPrefs.gFieldIds[SetVDV][OutputPrint];
        QCOMPARE(ids[0], IdOf(SetVDV, "No"));
        QCOMPARE(ids[1], IdOf(SetVDV, "Shift VDV"));
        QCOMPARE(ids[2], static_cast<int16_t>(-IdOf(SetVDV, "Tool")));
        QCOMPARE(ids[3], int16_t(0));
    }
};

QTEST_GUILESS_MAIN(TestOptionsEditor)
#include "tst_options_editor.moc"
