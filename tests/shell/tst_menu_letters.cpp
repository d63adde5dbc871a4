// The main window's menu letters: in each state of the window (the "&Edit" menus swap with
// the selection), the items shown in a menu bar menu have Alt letters of their own in that
// menu, and the menus shown have letters of their own in the menu bar. Two items sharing a
// letter make the key turn between them instead of running either. Every item of File, View
// and Help has a letter; the "&Edit" menus keep their fixed captions, some without one.
#include "DemoFolders.h"

#include "core/AppState.h"
#include "core/ScriptedPrompter.h"
#include "model/FolderTable.h"
#include "model/ui/TreeWidgetControl.h"
#include "shell/ui/frmMain.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {
// The letter of an item's text ("&&" is a plain ampersand); empty when it has none.
QString Letter(const QString& text) {
    return QKeySequence::mnemonic(text).toString();
}

struct LetterFaults {
    QStringList clashes; // items of one menu sharing a letter
    QStringList missing; // items of File, View and Help without a letter

    void add(const QString& where, const QList<QAction*>& actions, bool needLetters) {
        QHash<QString, QString> holder; // letter -> the text that has it
        for (QAction* a : actions) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString letter = Letter(a->text());
            if (letter.isEmpty()) {
                if (needLetters)
                    missing << QStringLiteral("%1: \"%2\"").arg(where, a->text());
            } else if (holder.contains(letter))
                clashes << QStringLiteral("%1: \"%2\" and \"%3\" share %4")
                               .arg(where, holder[letter], a->text(), letter);
            else
                holder.insert(letter, a->text());
        }
    }
};

LetterFaults MenuBarFaults(QMenuBar* bar) {
    LetterFaults faults;
    faults.add(QStringLiteral("menu bar"), bar->actions(), true);
    for (QAction* a : bar->actions())
        if (a->isVisible() && a->menu()) {
            QMenu* m = a->menu();
            emit m->aboutToShow(); // some menus set their items as they drop down
            faults.add(QString(m->title()).remove('&'), m->actions(), m->title() != QLatin1String("&Edit"));
        }
    return faults;
}
} // namespace

class TestMenuLetters : public QObject {
    Q_OBJECT
    ScriptedPrompter prompts;

private slots:
    void init() {
        gWorkspace.reset();
        gApp.reset();
        prompts.clear();
        setPrompter(&prompts);
    }
    void cleanup() { setPrompter(nullptr); }

    void lettersAreUniqueInEachMenu_data() {
        QTest::addColumn<QString>("node");     // the node clicked; empty: nothing selected
        QTest::addColumn<QString>("editMenu"); // the "&Edit" menu that state shows
        QTest::newRow("nothing open") << ""
                                      << "mnuEdit";
        QTest::newRow("folder") << "I/1"
                                << "mnuPopupTreeTop";
        QTest::newRow("mode") << "H/1"
                              << "mnuPopupGroupTop";
        QTest::newRow("group list") << "T/2/3"
                                    << "mnuPopupTreeGroup";
        QTest::newRow("group") << "E/1/1/1"
                               << "mnuPopupGroup";
        QTest::newRow("location") << "R/1/1"
                                  << "mnuPopupLocation";
        QTest::newRow("snapshot") << "S/1/1"
                                  << "mnuPopupOctave";
    }
    void lettersAreUniqueInEachMenu() {
        QFETCH(QString, node);
        QFETCH(QString, editMenu);
        frmMain w;
        if (!node.isEmpty()) {
            demo::LoadDemoFolders();
            gWorkspace.gCurMeasurement = 1;
            w.treeControl().select(node);
            w.treeManager().NodeClick(node);
        }
        QStringList shownEdit;
        for (QAction* a : w.menuBar()->actions())
            if (a->isVisible() && a->menu() && a->menu()->title() == QLatin1String("&Edit"))
                shownEdit << a->menu()->objectName();
        QCOMPARE(shownEdit, QStringList{editMenu});
        const LetterFaults faults = MenuBarFaults(w.menuBar());
        QVERIFY2(faults.clashes.isEmpty(), qPrintable(faults.clashes.join('\n')));
        QVERIFY2(faults.missing.isEmpty(), qPrintable(faults.missing.join('\n')));
    }
};

QTEST_MAIN(TestMenuLetters)
#include "tst_menu_letters.moc"
