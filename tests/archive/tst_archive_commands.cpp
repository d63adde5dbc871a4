// File > Add to Archive in the program: an archive another connection is writing to gives a
// message that names it and why, and the next addition works once it is free.
#include "DemoFolders.h"

#include "archive/Archive.h"
#include "core/ScriptedPrompter.h"
#include "shell/ui/frmMain.h"

#include <QAction>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestArchiveCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    ScriptedPrompter m_prompts;

    static int logCount() {
        Archive archive;
        QString error;
        QList<ArchiveLog> logs;
        return archive.open(QString(), error) && archive.logs({}, logs, error) ? int(logs.size()) : -1;
    }

private slots:
    void initTestCase() {
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        setPrompter(&m_prompts);
    }
    void cleanupTestCase() { setPrompter(nullptr); }

    void lockedArchiveGivesAMessage() {
        QCOMPARE(logCount(), 0); // makes the default archive
        frmMain w;
        demo::LoadDemoFolders();
        gWorkspace.gCurFolder = 1;
        auto* add = w.findChild<QAction*>("mnuFileAddToArchive");
        auto* busy = w.findChild<QLabel*>("ArchiveStatus");
        QVERIFY(add && busy);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "holder");
            db.setDatabaseName(DefaultArchivePath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            add->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(busy->isHidden(), 60000);
            q.exec("ROLLBACK");
        }
        QSqlDatabase::removeDatabase("holder");
        QCOMPARE(m_prompts.messages().size(), 1);
        const QString message = m_prompts.messages().first();
        QVERIFY2(message.contains("the archive " + DefaultArchivePath() + " is locked by another program"),
                 qPrintable(message));
        QCOMPARE(logCount(), 0);

        add->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(busy->isHidden(), 60000);
        QCOMPARE(m_prompts.messages().size(), 1);
        QVERIFY(logCount() > 0);
    }

    // The Tools page, shown while another folder goes into the archive, counts its logs
    // without being shown again.
    void shownPageFollowsTheArchive() {
        frmMain w;
        demo::LoadDemoFolders();
        auto* add = w.findChild<QAction*>("mnuFileAddToArchive");
        auto* busy = w.findChild<QLabel*>("ArchiveStatus");
        gWorkspace.gCurFolder = 1;
        add->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(busy->isHidden(), 60000);
        const int before = logCount();
        QVERIFY(before > 0);
        w.findChild<QAction*>("mnuViewTools")->trigger();
        auto* source = w.findChild<QLabel*>("lblSource");
        QVERIFY(source);
        // "Source: the exposure archive (N logs)": the logs the statistics count.
        const auto counted = [source] {
            const QString prefix = QStringLiteral("Source: the exposure archive (");
            const QString text = source->text();
            return text.startsWith(prefix) ? text.mid(prefix.size()).section(' ', 0, 0).toInt() : -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(counted() > 0, 60000);
        const int shown = counted();
        gWorkspace.gCurFolder = 2;
        add->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(logCount() > before, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(counted() > shown, 60000);
    }
};

QTEST_MAIN(TestArchiveCommands)
#include "tst_archive_commands.moc"
