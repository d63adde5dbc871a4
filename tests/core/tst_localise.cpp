// Window localisation: numeric tags, captions and tooltips become texts of the table.
#include "core/ui/Localise.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds small widgets with captions and tags, runs LocaliseForm over them and reads the texts
// back. No window is shown.
class TestLocalise : public QObject {
    Q_OBJECT
private slots:
    // The tag decides: a number is looked up in the table, while an empty tag, a missing one or a
    // word leaves the caption as designed.
    void labels_data() {
        QTest::addColumn<QVariant>("tag");
        QTest::addColumn<QString>("text");
        QTest::newRow("numeric tag") << QVariant("1059") << "Settings";
        QTest::newRow("remapped id") << QVariant("1114") << "Exit Tremora for Windows";
        QTest::newRow("empty tag keeps caption") << QVariant("") << "design caption";
        QTest::newRow("no tag keeps caption") << QVariant() << "design caption";
        QTest::newRow("word tag keeps caption") << QVariant("name") << "design caption";
    }
    void labels() {
        QFETCH(QVariant, tag);
        QFETCH(QString, text);
        QWidget form;
        auto* label = new QLabel("design caption", &form);
        // An invalid QVariant stands for a widget without the property, a different case from an
        // empty tag.
        if (tag.isValid())
            label->setProperty("tag", tag);
        LocaliseForm(&form, false);
        QCOMPARE(label->text(), text);
    }

    // Besides the window's tag, menu entries and tooltips are covered. These carry no tag: the
    // text itself is the number, so "1008" becomes "&Print" while "&Toolbar" is left alone.
    void formCaptionMenusToolbarsAndIcon() {
        QWidget form;
        form.setProperty("tag", "1059");
        form.setWindowTitle("frmOptions");
        QFont bold = form.font();
        bold.setBold(true);
        // Set before LocaliseForm runs, which is to hand it on to the toolbar.
        form.setFont(bold);
        auto* menu = new QMenu(&form);
        QAction* print = menu->addAction("1008");
        QAction* plain = menu->addAction("&Toolbar");
        auto* bar = new QToolBar(&form);
        QAction* button = bar->addAction("Cancel");
        button->setToolTip("1065");
        QApplication::setWindowIcon(QIcon(":/tremora/tree/Instrument.svg"));
        LocaliseForm(&form, true);
        QCOMPARE(form.windowTitle(), QString("Settings"));
        QCOMPARE(print->text(), QString("&Print"));
        QCOMPARE(plain->text(), QString("&Toolbar"));
        QCOMPARE(button->toolTip(), QString("Cancel"));
        QVERIFY(!form.windowIcon().isNull());
        QVERIFY(bar->font().bold()); // controls take the window's font and bold setting
    }

    void tabsListsAndOtherControls() {
        QWidget form;
        auto* tabs = new QTabBar(&form);
        tabs->addTab("General");
        tabs->addTab("t2");
        // A tab is no widget and has no properties of its own, so its tag travels in the tab data;
        // its tooltip holds the number directly.
        tabs->setTabData(1, "1034");
        tabs->setTabToolTip(1, "1036");
        auto* list = new QTreeWidget(&form);
        list->setColumnCount(3);
        list->setHeaderLabels({"a", "b", "c"});
        // One tag for each column, matched by position. The empty entry keeps "b" and still holds
        // the place, so that "1066" reaches the third column.
        list->setProperty("columnTags", QStringList{"1065", "", "1066"});
        auto* ok = new QPushButton("cmdOK", &form);
        ok->setProperty("tag", "1066");
        ok->setToolTip("1065");
        auto* zero = new QPushButton("keep", &form);
        // 0 is a number but counts as no tag, so the caption stays.
        zero->setProperty("tag", "0");
        LocaliseForm(&form, false);
        QCOMPARE(tabs->tabText(0), QString("General"));
        QCOMPARE(tabs->tabText(1), QString("Open Datafile"));
        QCOMPARE(tabs->tabToolTip(1), QString("Save Datafile"));
        QCOMPARE(list->headerItem()->text(0), QString("Cancel"));
        QCOMPARE(list->headerItem()->text(1), QString("b"));
        QCOMPARE(list->headerItem()->text(2), QString("OK"));
        QCOMPARE(ok->text(), QString("OK"));
        QCOMPARE(ok->toolTip(), QString("Cancel"));
        QCOMPARE(zero->text(), QString("keep"));
    }
};

// Widgets need a full QApplication, which the guiless main does not create.
QTEST_MAIN(TestLocalise)
#include "tst_localise.moc"
