// The settings dialog as the user drives it: what it shows, OK writing the preferences,
// Cancel keeping them, its messages and browse buttons.
#include "core/AppState.h"
#include "core/FieldCatalogue.h"
#include "core/ScriptedPrompter.h"
#include "core/ui/frmOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

namespace {
// Makes the item whose whole text equals name both the current one and the only selected one, as a
// click would. A failed QVERIFY here marks the test failed but returns only from this helper, so
// the calling test runs on.
void Select(QListWidget* list, const QString& name) {
    const auto items = list->findItems(name, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    list->setCurrentItem(items.first(), QItemSelectionModel::ClearAndSelect);
}

// Qt emits activated() only when the user picks an entry, not on setCurrentIndex(), so it is
// emitted by hand. The index is set first, so that a slot reading the combo box already finds the
// new output.
void ChooseOutput(frmOptions& d, int output) {
    d.cbFormat->setCurrentIndex(output);
    emit d.cbFormat->activated(output);
}
} // namespace

// Each test builds its own dialog on the global gPrefs and gApp and works its widgets directly.
// Whatever the dialog would ask or tell the user goes to prompter_: messages() and asked record
// it, and the files queue holds the answers, which must be queued before the click that needs
// them.
class TestOptionsDialog : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter_;

private slots:
    // Runs before every test function and every data row, so no row sees preferences an earlier OK
    // wrote. The C locale makes typed numbers such as "3.1" use a point on any machine.
    void init() {
        QLocale::setDefault(QLocale::c());
        gApp.reset();
        gPrefs.reset();
        gPrefs.gCompany = QStringLiteral("Acme");
        gPrefs.gDefaultGroupBy = QStringLiteral("employee");
        gPrefs.gSerialPort = 2;
        gPrefs.gLineWidth = 3;
        gPrefs.gUse3D = true;
        // A fresh prompter drops the messages and unused answers of the previous row; the tests
        // compare the complete message list.
        prompter_ = ScriptedPrompter();
        setPrompter(&prompter_);
    }
    // QtTest calls this after a failed test too, so the pointer to the member does not stay
    // installed once the test object is gone.
    void cleanup() { setPrompter(nullptr); }

    void showsThePreferences() {
        frmOptions d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(d.cmdCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(d.tabs->count(), 4);
        QCOMPARE(d.tabs->currentIndex(), 0);
        // The preference is stored in lower case, "employee", and shown as the entry "Employee".
        QCOMPARE(d.cbGroupBy->currentText(), QStringLiteral("Employee"));
        QCOMPARE(d.txtCompany->text(), QStringLiteral("Acme"));
        QCOMPARE(d.txtCompany->maxLength(), 30);
        QCOMPARE(d.txtDataDir->maxLength(), 100);
        QCOMPARE(d.cbSerial->currentText(), QStringLiteral("COM 2"));
        QCOMPARE(d.sliderWidth->value(), 3);
        QCOMPARE(d.cbDisplayUnits->currentText(), QStringLiteral("Metric ")); // stored as "Metric"
        QCOMPARE(d.cbdBReferenceValue->currentText(), QStringLiteral("e*10 -5"));
        // init() sets no criteria, so 2.5 and 5 are what gPrefs.reset() gives. Box 0 is the action
        // value and box 1 the limit value, the same numbering as in okRefusesCriteria_data().
        QCOMPARE(d.txtCriteria[0]->text(), QStringLiteral("2.5"));
        QCOMPARE(d.txtCriteria[1]->text(), QStringLiteral("5"));
        // Only the hand-arm lists and criteria can be edited.
        QVERIFY(!d.cbMode->isEnabled());
        QVERIFY(!d.cbDisplayUnits->isEnabled());
        QVERIFY(!d.cbdBReferenceValue->isEnabled());
        // This dialog is never shown, so isVisible() would be false for all its widgets.
        // isHidden() tells the ones hidden on purpose from the rest.
        QVERIFY(d.frameWbv->isHidden());
        QVERIFY(d.frameCustom->isHidden());
        QVERIFY(d.frameComm->isHidden());
        QVERIFY(d.chkVS->isHidden());
        QCOMPARE(d.cbMode->currentText(), QStringLiteral("Hand-Arm Vibration"));
        QCOMPARE(d.listCurrent->item(d.listCurrent->count() - 1)->text(), QStringLiteral("Exposure Points"));
        // A field is either current or available, so the two counts add up to the catalogue's; a
        // lost or doubled field changes the sum.
        QCOMPARE(d.listCurrent->count() + d.listAvailable->count(), FieldCount(SetHARM));
    }

    void okRoundTrip() {
        frmOptions d;
        d.cbGroupBy->setCurrentText(QStringLiteral("Date"));
        d.txtCompany->setText(QStringLiteral("Norvane Test Lab"));
        Select(d.listAvailable, QStringLiteral("Tool"));
        d.cmdAdd->click();
        // The added field becomes the current item but goes in ahead of "Exposure Points", which
        // keeps the last place.
        QCOMPARE(d.listCurrent->currentItem()->text(), QStringLiteral("Tool"));
        QCOMPARE(d.listCurrent->item(d.listCurrent->count() - 1)->text(), QStringLiteral("Exposure Points"));
        ChooseOutput(d, OutputClipboard); // the Screen edit must survive the switch
        // The list now shows the Clipboard's fields, which lack "Tool". Finding it in the Screen
        // list after OK therefore proves that the dialog held the edit while another output was on
        // display.
        QVERIFY(d.listCurrent->findItems(QStringLiteral("Tool"), Qt::MatchExactly).isEmpty());
        d.txtCriteria[0]->selectAll();
        // Key clicks replace the selected text through the same input path as a user's typing,
        // which setText() would bypass.
        QTest::keyClicks(d.txtCriteria[0], QStringLiteral("3.1"));
        d.sliderWidth->setValue(6);
        QCOMPARE(d.cbDecisionRule->currentText(), QStringLiteral("simple"));
        QCOMPARE(d.txtUncertainty[3]->value(), 30.0); // estimated times
        d.cbDecisionRule->setCurrentText(QStringLiteral("protect"));
        d.txtUncertainty[5]->setValue(2.5); // the instrument
        d.cmdOK->click();

        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The rule is kept as a number: "protect" is stored as 1.
        QCOMPARE(gPrefs.gDecisionRule, int16_t(1));
        QCOMPARE(gPrefs.gUncertainty[5], 2.5);
        // Slot 0 was not edited; OK must leave its value alone while it writes slot 5.
        QCOMPARE(gPrefs.gUncertainty[0], 20.0);
        QVERIFY(prompter_.messages().isEmpty());
        QCOMPARE(gPrefs.gDefaultGroupBy, QStringLiteral("Date"));
        QCOMPARE(gPrefs.gCompany, QStringLiteral("Norvane Test Lab"));
        QCOMPARE(gPrefs.gSerialPort, int16_t(2));
        QCOMPARE(gPrefs.gActionValue[0], 3.1);
        QCOMPARE(gPrefs.gLineWidth, int16_t(6));
        QCOMPARE(gPrefs.gUse3D, false);
        // Field ids count from 1 and slots from 0, so slot 0 has id 1.
        const int16_t tool = static_cast<int16_t>(FieldSlot(SetHARM, QStringLiteral("Tool")) + 1);
        const FieldIdList& screen = gPrefs.gFieldIds[SetHARM][OutputScreen];
        QVERIFY(std::find(screen.begin(), screen.end(), tool) != screen.end());
        QCOMPARE(gApp.gOptionsOutput, int16_t(OutputClipboard)); // remembered for the next opening

        frmOptions again;
        QCOMPARE(again.cbFormat->currentText(), QStringLiteral("Clipboard"));
    }

    // The edits cover a text, a criterion and a field list, so a change written before OK would
    // show in one of the comparisons with the copy. The typed 9 lies above the limit of 5, yet
    // Cancel still closes the dialog.
    void cancelKeepsEverything() {
        const Preferences before = gPrefs;
        frmOptions d;
        d.txtCompany->setText(QStringLiteral("Changed"));
        d.txtCriteria[0]->selectAll();
        QTest::keyClicks(d.txtCriteria[0], QStringLiteral("9"));
        Select(d.listAvailable, QStringLiteral("Tool"));
        d.cmdAdd->click();
        d.cmdCancel->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(gPrefs.gActionValue[0], before.gActionValue[0]);
        QCOMPARE(gPrefs.gCompany, before.gCompany);
        QCOMPARE(gPrefs.gUse3D, true);
        QVERIFY(gPrefs.gFieldIds == before.gFieldIds);
    }

    // OK keeps no criterion that is not a number in range, nor an action value at or above
    // its limit: it says why and puts the focus on the box; typing a start ("", "-") is quiet.
    void okRefusesCriteria_data() {
        // whileTyping lists the messages expected before OK is clicked; atOk is the single one
        // that OK adds.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("whileTyping");
        QTest::addColumn<QString>("atOk");
        const QString invalid = QStringLiteral("Error. Invalid character entered");
        QTest::newRow("emptied") << 0 << "" << QStringList() << invalid;
        QTest::newRow("sign only") << 0 << "-" << QStringList() << invalid;
        // The letter is reported twice, once at the key press and once at OK, so the final list
        // holds the same text two times.
        QTest::newRow("letter") << 1 << "x" << QStringList{invalid} << invalid;
        QTest::newRow("negative")
            << 0 << "-3" << QStringList()
            << "Error. Hand Arm Vibration Action Value must be greater than 0 and less than 1000.";
        QTest::newRow("zero")
            << 1 << "0" << QStringList()
            << "Error. Hand Arm Vibration Limit Value must be greater than 0 and less than 1000.";
        // Typed key by key, this passes through "1e" and "1e+", which must not be reported as
        // invalid on the way.
        QTest::newRow("absurd")
            << 1 << "1e+23" << QStringList()
            << "Error. Hand Arm Vibration Limit Value must be greater than 0 and less than 1000.";
        // 6 is inside the allowed range and fails only against the other box, which still holds 5.
        QTest::newRow("action above limit")
            << 0 << "6" << QStringList()
            << "Error. Hand Arm Vibration Action Value must be less than the Hand Arm Vibration Limit Value.";
    }
    void okRefusesCriteria() {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, whileTyping);
        QFETCH(QString, atOk);
        frmOptions d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QLineEdit* t = d.txtCriteria[size_t(box)];
        t->selectAll();
        // keyClicks() with an empty text sends nothing, so the "emptied" row depends on this
        // separate Backspace.
        QTest::keyClick(t, Qt::Key_Backspace);
        QTest::keyClicks(t, typed);
        QCOMPARE(prompter_.messages(), whileTyping);
        // Starting from the first page makes the 3 below evidence that OK itself turned to the
        // page with the criteria.
        d.tabs->setCurrentIndex(0);
        d.cmdOK->click();
        QCOMPARE(prompter_.messages(), whileTyping + QStringList{atOk});
        QVERIFY(d.isVisible());
        QCOMPARE(d.tabs->currentIndex(), 3);
        // focusWidget() gives the dialog's own focus child even when the window is not the active
        // one, so the check does not depend on the window manager.
        QCOMPARE(d.focusWidget(), t);
        QCOMPARE(gPrefs.gActionValue[0], 2.5);
        QCOMPARE(gPrefs.gLimitValue[0], 5.0);

        // Corrected, OK keeps it.
        t->selectAll();
        // Each correction fits the untouched other box: 3 is below the limit of 5, and 7.5 is
        // above the action value of 2.5.
        QTest::keyClicks(t, box == 0 ? QStringLiteral("3") : QStringLiteral("7.5"));
        d.cmdOK->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(box == 0 ? gPrefs.gActionValue[0] : gPrefs.gLimitValue[0], box == 0 ? 3.0 : 7.5);
    }

    void editorMessagesReachTheUser() {
        frmOptions d;
        d.listCurrent->clearSelection();
        d.cmdMoveUp->click();
        Select(d.listCurrent, QStringLiteral("Exposure Points"));
        d.cmdRemove->click();
        QCOMPARE(prompter_.messages(),
                 QStringList({QStringLiteral("Please select an item from Current Fields to Move Up."),
                              QStringLiteral("Exposure Points must be selected in Current Fields and cannot be removed.")}));
    }

    void browseButtons_data() {
        QTest::addColumn<bool>("imageBoxFocused");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("dataAfter");
        QTest::addColumn<QString>("imageAfter");
        // The data folder gains a closing slash, "/srv/surveys" becoming "/srv/surveys/", while
        // the image folder is kept as chosen.
        QTest::newRow("data folder") << false << "/srv/surveys" << "Select your default Working File directory"
                                     << "/srv/surveys/" << "/old/images";
        QTest::newRow("image folder") << true << "/srv/pictures" << "Select your default Image File directory"
                                      << "/old/data/" << "/srv/pictures";
        // An empty answer stands for a cancelled chooser: both boxes keep their paths.
        QTest::newRow("cancelled") << true << "" << "Select your default Image File directory" << "/old/data/"
                                   << "/old/images";
    }

    void browseButtons() {
        QFETCH(bool, imageBoxFocused);
        QFETCH(QString, answer);
        gPrefs.gDataPath = QStringLiteral("/old/data/");
        gPrefs.gImagePath = QStringLiteral("/old/images");
        frmOptions d;
        QFocusEvent in(QEvent::FocusIn);
        // One button serves both boxes, and the box that last got the focus decides which is
        // filled. The event is sent by hand because the dialog is not shown and so gets no real
        // focus.
        QApplication::sendEvent(imageBoxFocused ? d.txtImageDir : d.txtDataDir, &in);
        prompter_.files.enqueue(answer);
        d.cmdBrowse2->click();
        QCOMPARE(prompter_.asked.size(), 1);
        QCOMPARE(prompter_.asked.first().kind, QStringLiteral("folder"));
        QTEST(prompter_.asked.first().text, "title");
        QTEST(d.txtDataDir->text(), "dataAfter");
        QTEST(d.txtImageDir->text(), "imageAfter");
    }

    void browseLogo() {
        frmOptions d;
        prompter_.files.enqueue(QStringLiteral("/pics/logo.bmp"));
        d.cmdBrowse1->click();
        QCOMPARE(prompter_.asked.first().text, QStringLiteral("Company Logo File"));
        QVERIFY(prompter_.asked.first().extra.contains(QStringLiteral("Picture Files (*.wmf *.bmp)")));
        QCOMPARE(d.txtLogo->text(), QStringLiteral("/pics/logo.bmp"));
        // The second, cancelled choice must not empty the box filled by the first.
        prompter_.files.enqueue(QString());
        d.cmdBrowse1->click();
        QCOMPARE(d.txtLogo->text(), QStringLiteral("/pics/logo.bmp"));
    }
};

QTEST_MAIN(TestOptionsDialog)
#include "tst_options_dialog.moc"
