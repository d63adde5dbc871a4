// Plan files: what is saved comes back; a file that is not a plan, a damaged or a newer
// one is refused with its reason and leaves the plan as it was; a failed save keeps the
// old file.
#include "planner/PlanFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Picked to strain the file format: double quotes in a name, which JSON must escape, a letter
// outside ASCII, and 1440 minutes, the 24:00 that is the longest time accepted.
ExposurePlan Sample() {
    ExposurePlan p;
    p.mode = ModeWBV;
    p.tasks = {{"Dumper \"big\" = @", 0.85, 150}, {QString::fromUtf8("Räumer"), 1.2, 1440}};
    return p;
}

// True only if every byte was taken. WriteOnly empties an existing file, so one path can serve row
// after row, and an empty array still creates the file. The QFile destructor closes it, so the
// bytes are there for the reader on return.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

// The tests share one temporary directory, deleted with the object, so each keeps to its own file
// name; missingFile() relies on "none" never being created.
class TestPlanFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void roundTrip() {
        const QString path = dir.filePath("day" + kPlanSuffix);
        QString message;
        QVERIFY2(WritePlanFile(path, Sample(), message), qPrintable(message));
        // Starts as a default plan, so a mode or task lost on the way shows in the comparison.
        ExposurePlan back;
        QVERIFY2(ReadPlanFile(path, back, message), qPrintable(message));
        QCOMPARE(back, Sample());
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Stops just before the value of "tasks": a row that appends to it supplies that value and
        // the brace closing the whole object.
        const QByteArray head = R"({"format":"tremora-plan","version":1,"mode":"HAV","tasks":)";
        QTest::newRow("empty file") << QByteArray() << "it is not a Tremora plan";
        QTest::newRow("another program's JSON")
            << QByteArray(R"({"tasks":[]})") << "it is not a Tremora plan";
        QTest::newRow("a data file") << QByteArray("\"Tremora\"\r\n1,2,3\r\n") << "it is not a Tremora plan";
        // The length is given because the first byte is zero: taken as a C string, this would be
        // empty and repeat the first row.
        QTest::newRow("binary") << QByteArray("\x00\xff\x10\x7f", 4) << "it is not a Tremora plan";
        // Dropping 12 bytes ends the text at "mode":"H, inside a string. It cannot parse as JSON,
        // yet the reason must be damage, not a foreign file as in the rows above.
        QTest::newRow("cut short") << head.left(head.size() - 12)
                                   << "the plan is damaged (not readable as JSON)";
        QTest::newRow("newer") << QByteArray(
                                      R"({"format":"tremora-plan","version":2,"mode":"HAV","tasks":[]})")
                               << "the plan was saved by a newer version of Tremora";
        QTest::newRow("no version") << QByteArray(R"({"format":"tremora-plan","mode":"HAV","tasks":[]})")
                                    << "the plan is damaged (no version)";
        QTest::newRow("bad mode") << QByteArray(
                                         R"({"format":"tremora-plan","version":1,"mode":"VDV","tasks":[]})")
                                  << "the plan is damaged (no mode HAV or WBV)";
        QTest::newRow("tasks not a list") << head + "{}}"
                                          << "the plan is damaged (no list of tasks)";
        QTest::newRow("zero magnitude")
            << head + R"([{"name":"a","magnitude":0,"time":"1:00"}]})"
            << "the plan is damaged (task 1 has no positive magnitude up to 1000)";
        QTest::newRow("magnitude as text")
            << head + R"([{"name":"a","magnitude":"2","time":"1:00"}]})"
            << "the plan is damaged (task 1 has no positive magnitude up to 1000)";
        // An absurd magnitude is refused, not judged as a day of 0 points.
        QTest::newRow("absurd magnitude")
            << head + R"([{"name":"a","magnitude":1e300,"time":"1:00"}]})"
            << "the plan is damaged (task 1 has no positive magnitude up to 1000)";
        // Task 1 is valid, so the reason must name the second, counting from 1; 24:30 is 1470
        // minutes, past the 1440 allowed.
        QTest::newRow("time past 24:00")
            << head +
                   R"([{"name":"a","magnitude":2,"time":"1:00"},{"name":"b","magnitude":2,"time":"24:30"}]})"
            << "the plan is damaged (task 2 has no time from 0:00 to 24:00)";
        QTest::newRow("no name") << head + R"([{"magnitude":2,"time":"1:00"}]})"
                                 << "the plan is damaged (task 1 has no name)";
        QTest::newRow("task not an object") << head + "[3]}"
                                            << "the plan is damaged (task 1 is not a task)";
    }
    void refused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = dir.filePath("refused" + kPlanSuffix);
        QVERIFY(Write(path, bytes));
        // Filled beforehand, so a reader that cleared the plan, or stored task 1 before finding
        // task 2 bad, would fail the last comparison.
        ExposurePlan plan = Sample();
        QString message;
        QVERIFY(!ReadPlanFile(path, plan, message));
        QCOMPARE(message, QStringLiteral("Cannot open %1: %2.").arg(path, reason));
        QCOMPARE(plan, Sample());
    }

    void missingFile() {
        ExposurePlan plan = Sample();
        QString message;
        QVERIFY(!ReadPlanFile(dir.filePath("none" + kPlanSuffix), plan, message));
        // Only the start is compared; the wording after the colon is left open.
        QVERIFY(message.startsWith("Cannot open " + dir.filePath("none" + kPlanSuffix) + ": "));
        QCOMPARE(plan, Sample());
    }

    // A save that cannot write reports why and leaves what was there.
    void failedSaveKeepsWhatWasThere() {
        // A directory takes the file's place, so the save fails whatever the user's permissions.
        // Its subdirectory shows whether the failed save removed or replaced it.
        const QString path = dir.filePath("taken" + kPlanSuffix);
        QVERIFY(QDir().mkpath(path + "/inside"));
        QString message;
        QVERIFY(!WritePlanFile(path, Sample(), message));
        QVERIFY2(message.startsWith("The plan could not be saved to " + path + ": "), qPrintable(message));
        QVERIFY(QFileInfo(path + "/inside").isDir());
    }
};

QTEST_GUILESS_MAIN(TestPlanFile)
#include "tst_plan_file.moc"
