// Help, manual and about box: what the user sees and what each command hands to the desktop.
#include "core/ScriptedPrompter.h"
#include "help/HelpFiles.h"
#include "help/ui/HelpCommands.h"
#include "help/ui/frmAbout.h"
#include "help/ui/frmHelp.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>

namespace {
// Creates the parent folders first, so a test can name a nested path in an empty temporary folder.
// The file is flushed and closed when f goes out of scope, before the code under test reads it. A
// failed QVERIFY here marks the test failed but returns only from this helper; the calling test
// runs on.
void Write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

// The tests share one scripted prompter and one record of opened targets. Qt Test calls init()
// before each test function and each data row, so no answer, message or target carries over.
class TestHelp : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter_;
    // Targets in the order they were handed over, failed attempts included.
    QStringList opened_;
    bool opens_ = true; // whether a program takes what is opened
    // Builds a desktop that starts no program. Its open callback reads opens_ at the time of the
    // call, so a test may change opens_ after the desktop was handed over. It holds this, so it
    // must not outlive the test object.
    HelpDesktop desktop(bool viewer) {
        HelpDesktop d;
        d.open = [this](const QString& s) {
            opened_ << s;
            return opens_;
        };
        // The parameter is captured by value because the callback runs after this function has
        // returned.
        d.pdfViewerInstalled = [viewer] { return viewer; };
        return d;
    }

private slots:
    void init() {
        prompter_ = ScriptedPrompter();
        opened_.clear();
        opens_ = true;
        setPrompter(&prompter_);
    }
    // Runs after a failed test too, so the global prompter pointer does not go on pointing at a
    // member of this object.
    void cleanup() { setPrompter(nullptr); }

    void webLabel_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain prefix") << "http://www.norvane.example" << "www.norvane.example";
        QTest::newRow("prefix in capitals") << "HTTP://www.norvane.example" << "www.norvane.example";
        QTest::newRow("mixed case") << "Http://norvane.example/x" << "norvane.example/x";
        QTest::newRow("no prefix") << "www.norvane.example" << "www.norvane.example";
        QTest::newRow("secure scheme kept") << "https://norvane.example" << "https://norvane.example";
        // One character short of the full prefix, so nothing is cut off.
        QTest::newRow("short") << "http:/" << "http:/";
    }
    void webLabel() {
        QFETCH(QString, address);
        QTEST(WebLabelText(address), "shown");
    }

    void manualQuestion_data() {
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("manualOpened");
        // The queued answer stays unused in this row: with a viewer present the manual opens
        // without a question.
        QTest::newRow("viewer installed") << true << int(Prompter::Answer::Yes) << false << true;
        QTest::newRow("no viewer, No") << false << int(Prompter::Answer::No) << true << true;
        // Yes leads to the page about PDF readers instead of the manual; No, in the row above,
        // still tries the manual.
        QTest::newRow("no viewer, Yes") << false << int(Prompter::Answer::Yes) << true << false;
    }
    void manualQuestion() {
        QFETCH(bool, viewer);
        QFETCH(int, answer);
        QTemporaryDir dir;
        // The file has to exist, since a missing manual is reported without any attempt to open
        // it.
        const QString manual = dir.filePath(QStringLiteral("manuals/Tremora.pdf"));
        Write(manual, "%PDF-1.4\n");
        prompter_.answers.enqueue(Prompter::Answer(answer));
        OpenManual(desktop(viewer), manual);
        QTEST(!prompter_.asked.isEmpty(), "asked");
        // The row with a viewer asks nothing, and first() must not be called on an empty list.
        if (!prompter_.asked.isEmpty()) {
            QCOMPARE(prompter_.asked.first().text, QString::fromLatin1(kNoPdfViewerQuestion));
            QCOMPARE(prompter_.asked.first().title, QString::fromLatin1(kNoPdfViewerTitle));
            QCOMPARE(prompter_.asked.first().buttons, Prompter::Buttons::YesNo);
            QCOMPARE(prompter_.asked.first().icon, Prompter::Icon::Question);
        }
        QFETCH(bool, manualOpened);
        // Comparing the whole list also shows that nothing else was opened.
        QCOMPARE(opened_, manualOpened ? QStringList{manual} : QStringList{QStringLiteral("https://www.pdfreaders.org/")});
    }

    // No program opens it: the user is told what could not be opened, and where it is.
    void failedOpensAreSaid_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // An empty target stands for the maker's site: the callback still receives the empty
        // string, while the message gives the full address.
        QTest::newRow("maker's web site")
            << ""
            << "No web browser could be started to open http://www.norvane.example.";
        QTest::newRow("link") << "http://helpdesk.norvane.example"
                              << "No web browser could be started to open http://helpdesk.norvane.example.";
        // The message drops the mailto: prefix and shows the bare address.
        QTest::newRow("e-mail") << "mailto:support@norvane.example"
                                << "No e-mail program could be started to write to support@norvane.example.";
        QTest::newRow("file") << "/opt/doc/a.pdf"
                              << "No program could be started to open /opt/doc/a.pdf.";
    }
    void failedOpensAreSaid() {
        QFETCH(QString, target);
        opens_ = false;
        OpenOrSay(desktop(true), target);
        QCOMPARE(opened_, QStringList{target});
        // value(0) gives an empty string when there is no message, so that case fails as a plain
        // mismatch. The macro then returns, so first() below is reached only with an entry
        // present.
        QTEST(prompter_.messages().value(0), "message");
        QCOMPARE(prompter_.asked.first().icon, Prompter::Icon::Exclamation);
        // Opened: nothing to say.
        opens_ = true;
        // Forgets the first message, so the check below sees only what the second call says.
        prompter_.clear();
        OpenOrSay(desktop(true), target);
        QVERIFY(prompter_.messages().isEmpty());
    }

    void manualWithoutViewerSaysWhereItIs() {
        QTemporaryDir dir;
        const QString manual = dir.filePath(QStringLiteral("manuals/Tremora.pdf"));
        Write(manual, "%PDF-1.4\n");
        opens_ = false;
        prompter_.answers.enqueue(Prompter::Answer::No);
        OpenManual(desktop(false), manual);
        // The attempt is listed although it failed, because the callback records before it returns
        // opens_.
        QCOMPARE(opened_, QStringList{manual});
        QCOMPARE(prompter_.messages().size(), 2); // the viewer question, then this
        QCOMPARE(prompter_.messages().at(1),
                 QStringLiteral("The manual could not be opened: no program for PDF files "
                                "could be started.\nThe manual is ") +
                     manual);
    }

    void commandsSayFailedOpens() {
        QWidget owner;
        QAction connect, products;
        // The actions go by position: connect is second and products fifth, and the null entries
        // are commands this owner does not have.
        InstallHelpCommands(&owner, {nullptr, &connect, nullptr, nullptr, &products}, desktop(true));
        opens_ = false;
        connect.trigger();
        products.trigger();
        QCOMPARE(prompter_.messages().size(), 2);
        QVERIFY(prompter_.messages().first().contains(QStringLiteral("http://www.norvane.example")));
    }

    void missingManualIsReported() {
        OpenManual(desktop(true), QStringLiteral("/nonexistent/manuals/Tremora.pdf"));
        QVERIFY(opened_.isEmpty());
        QCOMPARE(prompter_.messages().size(), 1);
        QVERIFY(prompter_.messages().first().contains(QStringLiteral("/nonexistent/manuals/Tremora.pdf")));
    }

    void helpFolderAndContents() {
        QTemporaryDir dir;
        // Nothing has been written yet, so no help folder is found and the result is empty.
        QCOMPARE(HelpFolder(dir.path() + QStringLiteral("/bin")), QString());
        // Of these six lines two become pages. The comment, the blank line, the line without a tab
        // and the name that climbs out of the folder are dropped.
        Write(dir.filePath(QStringLiteral("share/tremora/help/contents.txt")),
              "# comment\n\nindex.html\tGetting started\n../etc/passwd\tEscape\nno tab line\ntree.html\tThe tree\n");
        Write(dir.filePath(QStringLiteral("share/tremora/help/index.html")), "<html><body><h1>Start</h1></body></html>");
        Write(dir.filePath(QStringLiteral("share/tremora/help/tree.html")), "<html><body><h1>Tree</h1></body></html>");
        const QString folder = HelpFolder(dir.path() + QStringLiteral("/bin"));
        QCOMPARE(folder, QDir::cleanPath(dir.filePath(QStringLiteral("share/tremora/help"))));
        const QList<HelpPage> pages = HelpContents(folder);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(1).file, QStringLiteral("tree.html"));
        QCOMPARE(pages.at(1).title, QStringLiteral("The tree"));

        QWidget owner;
        // Declared after owner, so it is destroyed first and has left its parent before owner
        // deletes its children.
        frmHelp help(folder, &owner);
        help.showContents();
        QCOMPARE(help.lstContents->count(), 2);
        // The first page is shown without a row being chosen by the test.
        QVERIFY(help.txtPage->toPlainText().contains(QStringLiteral("Start")));
        help.lstContents->setCurrentRow(1);
        QVERIFY(help.txtPage->toPlainText().contains(QStringLiteral("Tree")));
    }

    // The pages shipped: the contents name every page (so the manual prints them all), and
    // every link between pages, and to a place in a page, leads somewhere.
    void shippedPagesAreListedAndLinked() {
        const QString folder = QStringLiteral(SHIPPED_HELP_DIR);
        QStringList listed;
        for (const HelpPage& p : HelpContents(folder))
            listed << p.file;
        QStringList files = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files);
        // Sorting both sides leaves the order of the contents free, while a page that is missing,
        // extra or listed twice still fails.
        listed.sort();
        files.sort();
        QCOMPARE(listed, files);
        // For href="tree.html#top" the captures are tree.html and top. Web addresses do not match,
        // as the colon and slashes are outside the pattern, so they are not checked.
        static const QRegularExpression link(QStringLiteral("href=\"([a-z]+\\.html)(?:#([a-z]+))?\""));
        for (const QString& file : files) {
            QFile f(QDir(folder).filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            for (auto it = link.globalMatch(html); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString where = file + QStringLiteral(" -> ") + m.captured(0);
                QVERIFY2(files.contains(m.captured(1)), qPrintable(where));
                // A link without a place needs only its page to exist.
                if (m.captured(2).isEmpty())
                    continue;
                QFile target(QDir(folder).filePath(m.captured(1)));
                QVERIFY(target.open(QIODevice::ReadOnly));
                // The anchor must be written exactly this way, with a name attribute and nothing
                // else in the tag; an id would not be found.
                QVERIFY2(target.readAll().contains(QStringLiteral("<a name=\"%1\">").arg(m.captured(2)).toUtf8()),
                         qPrintable(where));
            }
        }
    }

    void noHelpPages() {
        QWidget owner;
        owner.setWindowTitle(QStringLiteral("Tremora Pro - survey.cd5"));
        ShowHelpContents(&owner, QString());
        QCOMPARE(prompter_.asked.size(), 1);
        // The two spaces are part of the expected text.
        QCOMPARE(prompter_.asked.first().text, QStringLiteral("Unable to display  help."));
        QCOMPARE(prompter_.asked.first().icon, Prompter::Icon::Information);
        // The title comes from the owner's window title, not from a fixed string.
        QCOMPARE(prompter_.asked.first().title, QStringLiteral("Tremora Pro - survey.cd5"));
    }

    void aboutBox() {
        // Set before the box is built, which shows it in lblVersion. The value belongs to the
        // application and stays set for later tests.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        frmAbout about(nullptr, [this](const QString& s) { opened_ << s; });
        QCOMPARE(about.windowTitle(), QStringLiteral("About Tremora"));
        QCOMPARE(about.lblVersion->text(), QStringLiteral("Version 1.2.3"));
        QVERIFY(about.lblApp->font().bold());
        QVERIFY(about.lblVersion->font().bold());
        QCOMPARE(about.lblWeb[0]->text(), QStringLiteral("www.norvane.example"));
        QCOMPARE(about.lblWeb[1]->text(), QStringLiteral("support@norvane.example"));
        QCOMPARE(about.lblPhone[0]->text(), QStringLiteral("Tel: +44 1632 960214"));
        // At 15 twips to the pixel, 5715 / 15 = 381.
        QCOMPARE(about.width(), 381); // 5715 twips
        for (QLabel* l : about.lblWeb)
            QTest::mouseClick(l, Qt::LeftButton);
        // The order is that of the label array. The web label passes its text without a scheme,
        // whereas the support label shows a bare address but passes it with mailto: in front.
        QCOMPARE(opened_, QStringList({QStringLiteral("www.norvane.example"), QStringLiteral("mailto:support@norvane.example"),
                                       QStringLiteral("mailto:sales@norvane.example"),
                                       QStringLiteral("http://helpdesk.norvane.example")}));
    }

    void commandsReachTheDesktop() {
        QWidget owner;
        QAction connect, products;
        InstallHelpCommands(&owner, {nullptr, &connect, nullptr, nullptr, &products}, desktop(true));
        connect.trigger();
        products.trigger();
        QCOMPARE(opened_, QStringList({QString(), QString()})); // empty: the maker's web site
    }
};

// Widgets need the full application object this macro creates.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
