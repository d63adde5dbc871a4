// File > Add to Archive in the program: an archive another connection is writing to gives a
// message that names it and why, and the next addition works once it is free.
#include "DemoFolders.h"

#include "archive/Archive.h"
#include "archive/UnsavedFolders.h"
#include "core/ScriptedPrompter.h"
#include "core/Shell.h"
#include "shell/ui/frmMain.h"
#include "core/Preferences.h"
#include "worker/WorkerExposure.h"
#include "worker/ui/ExposurePage.h"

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

    // Opens the default archive anew each time; -1 means it could not be read, which keeps a
    // failure apart from an empty archive.
    static int logCount() {
        Archive archive;
        QString error;
        QList<ArchiveLog> logs;
        return archive.open(QString(), error) && archive.logs({}, logs, error) ? int(logs.size()) : -1;
    }

    // File > Add to Archive for the folder, waited for until the window's job is done.
    static void AddFolder(frmMain& w, int folder) {
        gWorkspace.gCurFolder = folder;
        w.findChild<QAction*>("mnuFileAddToArchive")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.findChild<QLabel*>("ArchiveStatus")->isHidden(), 60000);
    }

private slots:
    void initTestCase() {
        // Both folders must be redirected before the first logCount(), which creates the default
        // archive.
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        setPrompter(&m_prompts);
    }
    // The prompter is a member of this object, so the global pointer is cleared before it goes.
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
            // An exclusive SQLite transaction keeps other connections from writing until the
            // ROLLBACK below.
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            add->trigger();
            // The add goes on after trigger() returns; the lock must last until the label is
            // hidden.
            QTRY_VERIFY_WITH_TIMEOUT(busy->isHidden(), 60000);
            q.exec("ROLLBACK");
        }
        // Comes after the block, because the connection may be removed only when no query or
        // handle uses it.
        QSqlDatabase::removeDatabase("holder");
        QCOMPARE(m_prompts.messages().size(), 1);
        const QString message = m_prompts.messages().first();
        QVERIFY2(message.contains("the archive " + DefaultArchivePath() + " is locked by another program"),
                 qPrintable(message));
        QCOMPARE(logCount(), 0);

        add->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(busy->isHidden(), 60000);
        // Still the one message from the locked attempt, so the second add reported nothing.
        QCOMPARE(m_prompts.messages().size(), 1);
        QVERIFY(logCount() > 0);
    }

    // The Tools page, shown while another folder goes into the archive, counts its logs
    // without being shown again.
    void shownPageFollowsTheArchive() {
        frmMain w;
        demo::LoadDemoFolders();
        AddFolder(w, 1);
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
        w.findChild<QAction*>("mnuFileAddToArchive")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(logCount() > before, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(counted() > shown, 60000);
    }

    // A download the archive kept under its name gives way to the file it is saved as: the
    // file holds its logs, and the download is no longer listed.
    void savedDownloadReplacesItsName() {
        frmMain w;
        demo::LoadDemoFolders();
        auto* busy = w.findChild<QLabel*>("ArchiveStatus");
        Folder& f = gWorkspace.gFolders.at(1);
        f.sFileName.clear();
        AddFolder(w, 1);
        const auto sources = [] {
            Archive archive;
            QString error;
            QList<ArchiveFile> files;
            QStringList out;
            if (archive.open(QString(), error) && archive.files(files, error))
                for (const ArchiveFile& a : files)
                    out << a.path;
            return out;
        };
        const QString download = Archive::DownloadSource(f.sName);
        QVERIFY(sources().contains(download));
        const int logs = logCount();
        f.sFileName = m_dir.filePath("saved.cd5");
        f.bSaved = true;
        gShell.folderSaved(1);
        QTRY_VERIFY_WITH_TIMEOUT(sources().contains(Archive::SourcePath(f.sFileName)), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(busy->isHidden(), 60000);
        QVERIFY(!sources().contains(download));
        QCOMPARE(logCount(), logs);
    }

    // The pages over the archive say which open folders have changes it does not hold yet.
    void unsavedChangesAreNamed() {
        frmMain w;
        demo::LoadDemoFolders();
        for (Folder& f : gWorkspace.gFolders)
            f.bSaved = true;
        QCOMPARE(UnsavedFoldersNote(), QString());
        gWorkspace.gFolders.at(1).bSaved = false;
        const QString note = UnsavedFoldersNote();
        QCOMPARE(note,
                 gWorkspace.gFolders.at(1).sName + " has unsaved changes: its logs show here as last saved.");
        w.findChild<QAction*>("mnuViewExposure")->trigger();
        auto* page = w.findChild<ExposurePage*>();
        QVERIFY(page);
        auto* unsaved = page->findChild<QLabel*>("lblUnsaved");
        QVERIFY(unsaved);
        QTRY_COMPARE(unsaved->text(), note);
        QVERIFY(!unsaved->isHidden());
    }

    // Folders added through the window bring the stored days they touch up to date in the
    // adding job: the Exposure page then reads days already at the archive's revision.
    void addedFoldersBringTheirStoredDaysUpToDate() {
        frmMain w;
        demo::LoadDemoFolders();
        AddFolder(w, 1);
        const auto state = [] {
            Archive archive;
            QString error;
            QSqlQuery q;
            if (!archive.open(QString(), error))
                return QStringLiteral("cannot open: ") + error;
            q = QSqlQuery(archive.database());
            if (!q.exec(QStringLiteral("SELECT revision, days_revision FROM archive_state")) || !q.next())
                return QStringLiteral("no state");
            return q.value(0).toLongLong() == q.value(1).toLongLong() ? QStringLiteral("up to date")
                                                                      : QStringLiteral("stale");
        };
        {
            Archive archive;
            QString error;
            QVERIFY2(archive.open(QString(), error), qPrintable(error));
            ExposurePeriod period;
            period.dayStart = gPrefs.gWorkingDayStart;
            QList<SurveillanceRow> rows;
            ExposureNotes notes;
            QVERIFY2(SurveillanceList(archive, period, Criteria::FromPreferences(gPrefs), rows, notes, error),
                     qPrintable(error));
        }
        QCOMPARE(state(), QStringLiteral("up to date"));
        // Another worker's name on a log: the archive updates it, and that worker's days.
        Measurement& m = gWorkspace.gFolders.at(1).aGroups[1].aMeasurements[1]; // both from 1
        m.sEmployee += QStringLiteral(" Second");
        AddFolder(w, 1);
        QCOMPARE(state(), QStringLiteral("up to date"));
    }
};

QTEST_MAIN(TestArchiveCommands)
#include "tst_archive_commands.moc"
