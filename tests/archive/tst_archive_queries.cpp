// Reading the archive off the UI thread: the latest run's result arrives on the UI thread, a
// superseded or cancelled run's never does, and the work itself always runs to its end.
#include "archive/Archive.h"
#include "archive/ArchiveQueryJob.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

class TestArchiveQueries : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString archive;

    // Work that waits for the test's go, so the test decides when it ends.
    static ArchiveQueryJob::Work Held(QSemaphore& go, std::atomic<int>& ran) {
        return [&go, &ran](Archive&, QString&) {
            go.acquire();
            ++ran;
            return true;
        };
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        archive = dir.filePath("queries.sqlite");
        Archive a;
        QString error;
        QVERIFY2(a.open(archive, error), qPrintable(error));
    }

    void latestRunDelivers() {
        ArchiveQueries q;
        QSemaphore go;
        std::atomic<int> ran = 0;
        QStringList done;
        Qt::HANDLE doneOn = nullptr;
        q.run(archive, Held(go, ran), [&](bool, const QString&) { done << "first"; });
        q.run(archive, Held(go, ran), [&](bool ok, const QString&) {
            done << (ok ? "second" : "second failed");
            doneOn = QThread::currentThreadId();
        });
        QVERIFY(q.busy());
        go.release(2);
        QTRY_VERIFY(!q.busy());
        QTRY_COMPARE(ran.load(), 2);
        QCOMPARE(done, QStringList({"second"}));
        QCOMPARE(doneOn, QThread::currentThreadId());
    }

    void cancelledRunDeliversNothing() {
        ArchiveQueries q;
        QSemaphore go;
        std::atomic<int> ran = 0;
        bool done = false, settled = false;
        connect(&q, &ArchiveQueries::settled, this, [&] { settled = true; });
        q.run(archive, Held(go, ran), [&](bool, const QString&) { done = true; });
        q.cancel();
        QVERIFY(!q.busy());
        go.release();
        QTRY_COMPARE(ran.load(), 1);
        QTest::qWait(50); // the finished signal is queued: let it arrive
        QVERIFY(!done);
        QVERIFY(!settled);
        // The line works on afterwards.
        q.run(archive, Held(go, ran), [&](bool, const QString&) { done = true; });
        go.release();
        QTRY_VERIFY(done);
        QVERIFY(settled);
    }
};

QTEST_GUILESS_MAIN(TestArchiveQueries)
#include "tst_archive_queries.moc"
