// The archive over a real database: SQLite in this build, PostgreSQL when built with
// TREMORA_ARCHIVE_PG (the test starts its own server).
#include "ArchiveFixture.h"
#include "ScratchArchives.h"

#include "analysis/Calculations.h"
#include "analysis/Judgement.h"
#include "archive/Archive.h"
#include "archive/ArchiveColumns.h"
#include "archive/ArchiveExposureRows.h"
#include "archive/ArchivePgHandle.h"
#include "archive/ArchiveTable.h"
#include "core/Preferences.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

// Builds logs in memory, writes them as data files into a temporary folder or hands them over as
// folders, adds them to a scratch database and compares what comes back through filters, list rows
// or the exposure scan with worked-out values. QtTest runs the private slots in the order they are
// declared and repeats a slot for each row of its _data partner. initTestCase prepares preferences
// and the database server, and cleanupTestCase closes the shared archive and stops the server.
// Tests that need a database open their own through newArchive(), except filters() and
// exposureRows(), which share m_filtered and so depend on running next to each other.
class TestArchive : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the shared archive goes first, then the scratch
    // databases, and the temporary folder last.
    ScratchArchives m_archives{QStringLiteral("archive")};
    // Filled by whichever of filters() and exposureRows() runs first and kept open for all their
    // rows. On PostgreSQL a new scratch archive is the same database emptied, so no test that
    // calls newArchive() may be placed between those two.
    std::unique_ptr<Archive> m_filtered;

    QString newArchive() { return m_archives.next(); }

    // The name is the file's identity within the run: writing the same name again replaces the
    // content under an unchanged path. Tests that save an edited file again rely on this.
    QString file(const QString& name, const Folder& f) {
        return WriteArchFile(m_dir.filePath(name), f);
    }

    // File A: two logs of Smith and one of Jones; file B: Smith's first log pasted, and Brown's.
    QString fileA() {
        return file(QStringLiteral("a.cd5"),
                    ArchFolder(QStringLiteral("A"),
                               {ArchLog("S100", 2, 8, 3.0, "Smith"), ArchLog("S100", 2, 9, 4.0, "Smith"),
                                ArchLog("S100", 3, 8, 2.0, "Jones")}));
    }
    // With the default name the pasted log equals the one in file A, so adding B leaves it
    // unchanged. With another name the exposure time, the include flag and the note differ too,
    // while serial number, start and measured value stay the same, so adding B updates the log.
    QString fileB(const QString& smithEmployee = QStringLiteral("Smith")) {
        Measurement pasted = ArchLog("S100", 2, 8, 3.0, smithEmployee);
        if (smithEmployee != QLatin1String("Smith")) {
            pasted.lExpHours = 2, pasted.lExpMinutes = 30;
            pasted.sInclude = QStringLiteral("N");
            pasted.sNote = QStringLiteral("redo");
        }
        // Brown's log of the 10th is put first on purpose: the pasted log of the 2nd still has to
        // come out as number 1 of the file.
        return file(QStringLiteral("b.cd5"),
                    ArchFolder(QStringLiteral("B"), {ArchLog("S200", 10, 10, 5.0, "Brown"), pasted}));
    }

    // Returns the counts even when the add fails; the error is only printed, and it is the
    // caller's comparison of the counts that then fails.
    static ArchiveAddCounts add(Archive& a, const QString& path) {
        ArchiveAddCounts n;
        QString error;
        if (!a.addFile(path, n, error))
            qWarning("%s", qPrintable(error));
        return n;
    }
    // The default filter has no conditions and so returns the whole archive. The order of the list
    // is the archive's own, and several tests compare it without sorting.
    static QList<ArchiveLog> all(Archive& a, const ArchiveFilter& f = {}) {
        QList<ArchiveLog> logs;
        QString error;
        if (!a.logs(f, logs, error))
            qWarning("%s", qPrintable(error));
        return logs;
    }
    static QList<ArchiveFile> files(Archive& a) {
        QList<ArchiveFile> out;
        QString error;
        a.files(out, error);
        return out;
    }
    // Executes one statement on the archive's own connection.
    static bool exec(Archive& a, const QString& sql) {
        // The statement goes through the connection the archive has open, so it reaches the same
        // database on either driver. The query object is a temporary, which suits statements
        // without results.
        return QSqlQuery(a.database()).exec(sql);
    }

    // The filter of the current row of filters_data.
    static ArchiveFilter fetchedFilter() {
        // QFETCH looks a column up by the variable's name and type in the current data row, so
        // this works only inside a test whose _data function declares these seven columns.
        QFETCH(QString, employee);
        QFETCH(QString, tool);
        QFETCH(QString, location);
        QFETCH(bool, like);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, mode);
        ArchiveFilter f;
        f.employee = employee, f.tool = tool, f.location = location, f.like = like, f.mode = mode;
        // An empty text leaves the date invalid, which the filter takes as no limit on that side.
        if (!from.isEmpty())
            f.from = QDate::fromString(from, Qt::ISODate);
        if (!to.isEmpty())
            f.to = QDate::fromString(to, Qt::ISODate);
        return f;
    }

    // QVERIFY2 expands to a plain return, so a helper using it has to return void; on failure it
    // leaves this function alone.
    void openArchive(Archive& a, const QString& where) {
        QString error;
        QVERIFY2(a.open(where, error), qPrintable(error));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // On Linux Qt derives its per-user data folder from this variable. Pointing it into the
        // temporary folder before anything else runs keeps the user's own data out of the test.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        // Later tests take their criteria from gPrefs, and expected figures such as 100 points at
        // 2.5 rest on the state set here.
        gPrefs.reset();
        // A skip raised in initTestCase makes QtTest leave out all the test functions, not just
        // this one.
        START_SERVER_OR_SKIP(m_archives);
    }
    void cleanupTestCase() {
        // The shared archive still holds a connection, which has to close before the server behind
        // it is stopped.
        m_filtered.reset();
        m_archives.stop();
    }

    // A row of COPY's text format as a PostgreSQL server writes it: TAB between fields, \\N
    // alone for NULL, backslash sequences for the characters they stand for; and what
    // AppendCopyText writes reads back as it was.
    void copyRowsSplitIntoTheirFields_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QList<QByteArray>>("fields"); // "<null>" for NULL
        QTest::newRow("plain") << QByteArray("Ann\t1\t2.5\n") << QList<QByteArray>{"Ann", "1", "2.5"};
        // Two tabs make three fields, all empty but not null. This row has no line end and the
        // plain one has, so both forms must be accepted.
        QTest::newRow("empty fields") << QByteArray("\t\t") << QList<QByteArray>{"", "", ""};
        QTest::newRow("null") << QByteArray("a\t\\N\tb") << QList<QByteArray>{"a", "<null>", "b"};
        QTest::newRow("null last") << QByteArray("a\t\\N\n") << QList<QByteArray>{"a", "<null>"};
        // After C++ escaping the line is \\N TAB \Nx. The first field is an escaped backslash
        // followed by N, hence the text \N; in the second, \N is not alone in its field, so it is
        // just an escaped N followed by x.
        QTest::newRow("backslash N inside a text") << QByteArray("\\\\N\t\\Nx")
                                                   << QList<QByteArray>{"\\N", "Nx"};
        QTest::newRow("escapes") << QByteArray("a\\tb\\nc\\rd\\\\e\\bf\\fg\\vh")
                                 << QList<QByteArray>{"a\tb\nc\rd\\e\bf\fg\vh"};
        // Octal 101 is 65, the letter A, and hex 42 is 66, the letter B. The last two sequences
        // have a single digit and end at the next backslash or at the end of the row.
        QTest::newRow("octal and hex") << QByteArray("\\101\\x42\\7\\x4") << QList<QByteArray>{"AB\x07\x04"};
        QTest::newRow("other escaped letter") << QByteArray("\\q\\.") << QList<QByteArray>{"q."};
        // Bytes above 127 pass through unchanged. In the C++ literal a hex escape takes in every
        // hex digit that follows, which works here because r is none.
        QTest::newRow("UTF-8") << QByteArray("J\xc3\xbcrgen\t\xe2\x80\x94") << QList<QByteArray>{"J\xc3\xbcrgen", "\xe2\x80\x94"};
    }
    // Checks both directions with one table: the given line must split into the fields, and the
    // fields written out again must split into themselves. The written bytes are not compared with
    // the line, since one text can be escaped in several ways.
    void copyRowsSplitIntoTheirFields() {
        QFETCH(QByteArray, line);
        QFETCH(QList<QByteArray>, fields);
        const auto split = [](const QByteArray& row) {
            PgCopyRow got;
            QByteArray scratch;
            SplitCopyRow(row, got, scratch);
            QList<QByteArray> text;
            // The fields are views, so each is copied into an array of its own while the row and
            // the scratch buffer still exist. isNull() tells NULL from an empty text, which a test
            // on the size could not.
            for (QByteArrayView f : got)
                text << (f.isNull() ? QByteArray("<null>") : f.toByteArray());
            return text;
        };
        QCOMPARE(split(line), fields);
        // Written back field by field, each reads as it was.
        QByteArray written;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                written += '\t';
            // The null mark must go in raw. Passed through AppendCopyText its backslash would be
            // escaped, and it would read back as the two-character text \N.
            if (fields[i] == "<null>")
                written += "\\N";
            else
                AppendCopyText(written, fields[i]);
        }
        QCOMPARE(split(written), fields);
    }

    // A log with a serial number is recognised by what it is, not by the file it came from. A
    // brings 3 logs; B brings 2, of which one is already there, so the archive holds 4 logs while
    // its files count 3 and 2.
    void identityAcrossFiles() {
        Archive a;
        openArchive(a, newArchive());
        const QString pathA = fileA(), pathB = fileB();
        ArchiveAddCounts n = add(a, pathA);
        QCOMPARE(n.added, 3);
        n = add(a, pathB);
        QCOMPARE(n.added, 1);
        QCOMPARE(n.unchanged, 1);
        QCOMPARE(all(a).size(), 4);
        const QList<ArchiveFile> f = files(a);
        QCOMPARE(f.size(), 2);
        // The archive reports paths in the form SourcePath gives them, so the expected path has to
        // go through it as well.
        QCOMPARE(f[0].path, Archive::SourcePath(pathA));
        QCOMPARE(f[0].logs, 3);
        QCOMPARE(f[1].logs, 2);
        // Adding the same file again changes nothing.
        n = add(a, pathA);
        QCOMPARE(n.unchanged, 3);
        QCOMPARE(n.added + n.updated, 0);
        QCOMPARE(all(a).size(), 4);
    }

    void laterImportUpdatesUserFields() {
        Archive a;
        openArchive(a, newArchive());
        add(a, fileA());
        const QString pathB = fileB(QStringLiteral("Smith J"));
        // The pasted log has the serial number and start of A's first log, so it counts as
        // updated, and Brown's as added: 3 + 2 - 1 = 4 logs in all.
        const ArchiveAddCounts n = add(a, pathB);
        QCOMPARE(n.updated, 1);
        QCOMPARE(n.added, 1);
        ArchiveFilter f;
        f.employee = QStringLiteral("Smith J");
        const QList<ArchiveLog> logs = all(a, f);
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs[0].expHours, 2);
        QCOMPARE(logs[0].expMinutes, 30);
        QVERIFY(!logs[0].included());
        QCOMPARE(logs[0].note, QStringLiteral("redo"));
        QCOMPARE(logs[0].file, Archive::SourcePath(pathB));
        QCOMPARE(logs[0].logNo, 1); // in B's group order: the 2nd of March comes first
        QCOMPARE(logs[0].startDate, QDate(2026, 3, 2));
        // The measured value is the same in both files; what the later import changed are the
        // fields a user edits.
        QCOMPARE(logs[0].rms[0], 3.0);
        QCOMPARE(all(a).size(), 4);
        // The archive already holds B's values, so a second add finds nothing to update.
        QCOMPARE(add(a, pathB).unchanged, 2);
    }

    // A log without a serial number is known by its content, not by its file: a copy of the
    // file holds the same log; an edited field makes it another log, and the file added
    // again holds only that one.
    void logsWithoutIdentityKnownByContent_data() {
        QTest::addColumn<bool>("dated");
        QTest::newRow("dated") << true;
        QTest::newRow("no date") << false;
    }
    void logsWithoutIdentityKnownByContent() {
        QFETCH(bool, dated);
        Archive a;
        openArchive(a, newArchive());
        Measurement bare = ArchLog(QString(), 2, 9, 1.0, "Lee");
        // Day 0 is no calendar day, so the log has neither a serial number nor a start date and
        // its remaining content has to identify it.
        if (!dated)
            bare.iStartDay = 0;
        const QString p1 = file(QStringLiteral("survey.cd5"), ArchFolder(QStringLiteral("one"), {bare}));
        const QString p2 =
            file(QStringLiteral("survey (copy).cd5"), ArchFolder(QStringLiteral("two"), {bare}));
        QCOMPARE(add(a, p1).added, 1);
        const ArchiveAddCounts copy = add(a, p2);
        QCOMPARE(copy.added, 0);
        // The folder names one and two differ, yet the log counts as unchanged, so the folder's
        // name is no part of the content compared.
        QCOMPARE(copy.unchanged, 1);
        QCOMPARE(add(a, p1).unchanged, 1);
        QCOMPARE(all(a).size(), 1);
        QCOMPARE(all(a)[0].startDate.isValid(), dated);

        Measurement edited = bare;
        edited.lExpHours = 3;
        // Written under the same name, so p1 now leads to the edited content while the copy at p2
        // stays as it was.
        file(QStringLiteral("survey.cd5"), ArchFolder(QStringLiteral("one"), {edited}));
        QCOMPARE(add(a, p1).added, 1);
        QList<ArchiveLog> logs = all(a);
        QCOMPARE(logs.size(), 2); // the copy still holds the log as it was
        int removed = 0;
        QString error;
        QVERIFY2(a.forget(p2, removed, error), qPrintable(error));
        // Since p1 was added again with 3 hours, only the copy still held the original log;
        // forgetting the copy leaves that log without a file, and it goes.
        QCOMPARE(removed, 1);
        logs = all(a);
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs[0].expHours, 3);
    }

    // A file forgotten takes its values with it: the log another file still holds goes back
    // to that file's employee and exposure time.
    void forgetRestoresTheOtherFilesValues() {
        Archive a;
        openArchive(a, newArchive());
        const QString pathA = fileA(), pathB = fileB(QStringLiteral("Temp"));
        add(a, pathA);
        add(a, pathB);
        ArchiveFilter smith;
        smith.employee = QStringLiteral("Smith");
        // B renamed the log of 8 o'clock to Temp, so only the one of 9 o'clock is still Smith's.
        QCOMPARE(all(a, smith).size(), 1);
        // Starts at a value no count can have, so a forget() that does not set it is noticed.
        int removed = -1;
        QString error;
        QVERIFY2(a.forget(pathB, removed, error), qPrintable(error));
        QCOMPARE(removed, 1); // Brown's
        const QList<ArchiveLog> logs = all(a, smith);
        QCOMPARE(logs.size(), 2);
        // One hour, no minutes, included and without a note are the values file A was written
        // with; B had set 2:30, N and redo.
        QCOMPARE(logs[0].expHours, 1);
        QCOMPARE(logs[0].expMinutes, 0);
        QVERIFY(logs[0].included());
        QCOMPARE(logs[0].note, QString());
        QCOMPARE(logs[0].file, Archive::SourcePath(pathA));
        QCOMPARE(logs[0].folderName, QStringLiteral("A"));
        ArchiveFilter temp;
        temp.employee = QStringLiteral("Temp");
        QVERIFY(all(a, temp).isEmpty());
    }

    // A holds three logs, one of them also in B. Forgetting A removes the other two and leaves the
    // shared one attached to B, with B's path and B's number for it.
    void forgetKeepsSharedLogs() {
        Archive a;
        openArchive(a, newArchive());
        const QString pathA = fileA(), pathB = fileB();
        add(a, pathA);
        add(a, pathB);
        int removed = -1;
        QString error;
        QVERIFY2(a.forget(pathA, removed, error), qPrintable(error));
        QCOMPARE(removed, 2);
        const QList<ArchiveLog> logs = all(a);
        QCOMPARE(logs.size(), 2);
        for (const ArchiveLog& l : logs)
            QCOMPARE(l.file, Archive::SourcePath(pathB));
        // Smith's log of the 2nd comes before Brown's of the 10th, although B lists them the other
        // way round.
        QCOMPARE(logs[0].employee, QStringLiteral("Smith"));
        QCOMPARE(logs[0].logNo, 1);
        QCOMPARE(files(a).size(), 1);
        // Once forgotten the path is unknown, so a second call fails and its message names the
        // file.
        QVERIFY(!a.forget(pathA, removed, error));
        QVERIFY2(error.contains(QLatin1String("a.cd5")), qPrintable(error));
    }

    // Each row holds the filter's fields and the records expected, in order. The logs are built in
    // filters(): the third argument of ArchLog returns in the record's name, so the log of day 3
    // with a 4 there is R4.
    void filters_data() {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("like");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("records");
        // Empty texts, empty dates and mode 0 each mean no condition, so the log from the WBV
        // file, R7, is listed as well.
        QTest::newRow("everything") << ""
                                    << ""
                                    << "" << false << ""
                                    << "" << 0 << QStringList{"R1", "R2", "R3", "R4", "R5", "R6", "R7"};
        QTest::newRow("employee exact") << "Smith"
                                        << ""
                                        << "" << false << ""
                                        << "" << 0 << QStringList{"R1", "R2"};
        QTest::newRow("exact is case-sensitive") << "smith"
                                                 << ""
                                                 << "" << false << ""
                                                 << "" << 0 << QStringList{"R3"};
        QTest::newRow("like: any case, anywhere") << "SMITH"
                                                  << ""
                                                  << "" << true << ""
                                                  << "" << 0 << QStringList{"R1", "R2", "R3", "R4"};
        // Taken as a wildcard, % would match 50x Jones too and bring in R6.
        QTest::newRow("like: % is a character") << "50%"
                                                << ""
                                                << "" << true << ""
                                                << "" << 0 << QStringList{"R5"};
        // Taken as a wildcard, _ would match the third character of both 50% Jones and 50x Jones;
        // as a plain character it occurs in neither name.
        QTest::newRow("like: _ is a character") << "50_"
                                                << ""
                                                << "" << true << ""
                                                << "" << 0 << QStringList{};
        QTest::newRow("tool exact") << ""
                                    << "Grinder"
                                    << "" << false << ""
                                    << "" << 0 << QStringList{"R4"};
        QTest::newRow("tool like") << ""
                                   << "grind"
                                   << "" << true << ""
                                   << "" << 0 << QStringList{"R4", "R5"};
        QTest::newRow("location") << ""
                                  << ""
                                  << "Yard" << false << ""
                                  << "" << 0 << QStringList{"R6"};
        // Conditions are joined by and. R1 and R2 are built without naming a tool, so Drill is
        // what the fixture gives them.
        QTest::newRow("employee and tool") << "Smith"
                                           << "Drill"
                                           << "" << false << ""
                                           << "" << 0 << QStringList{"R1", "R2"};
        // R2 lies on the first day and R3 and R4 on the last, so an exclusive bound at either end
        // would lose a record.
        QTest::newRow("from and to include both days") << ""
                                                       << ""
                                                       << "" << false << "2026-03-02"
                                                       << "2026-03-03" << 0 << QStringList{"R2", "R3", "R4"};
        QTest::newRow("from only") << ""
                                   << ""
                                   << "" << false << "2026-03-05"
                                   << "" << 0 << QStringList{"R5", "R6", "R7"};
        QTest::newRow("mode wbv") << ""
                                  << ""
                                  << "" << false << ""
                                  << "" << int(ModeWBV) << QStringList{"R7"};
    }
    void filters() {
        // Runs for every row and is also called by exposureRows(), so the archive is built on the
        // first call only, whichever test makes it.
        if (!m_filtered) {
            // One archive for every row.
            m_filtered = std::make_unique<Archive>();
            Archive& a = *m_filtered;
            openArchive(a, newArchive());
            const QList<Measurement> hav{ArchLog("F1", 1, 1, 1, "Smith"),
                                         ArchLog("F1", 2, 2, 1, "Smith"),
                                         ArchLog("F1", 3, 3, 1, "smith"),
                                         ArchLog("F1", 3, 4, 1, "Smithson", "Grinder"),
                                         ArchLog("F1", 5, 5, 1, "50% Jones", "Grinder 2"),
                                         ArchLog("F1", 6, 6, 1, "50x Jones", "Saw", "Yard")};
            add(a, file(QStringLiteral("filters-hav.cd5"), ArchFolder(QStringLiteral("hav"), hav)));
            add(a, file(QStringLiteral("filters-wbv.cd5"),
                        ArchFolder(QStringLiteral("wbv"), {ArchLog("F2", 7, 7, 0.5, "Driver", "Truck")},
                                   ModeWBV)));
        }
        QFETCH(QStringList, records);
        const ArchiveFilter f = fetchedFilter();
        QStringList got;
        Archive& a = *m_filtered;
        for (const ArchiveLog& l : all(a, f))
            got << l.record;
        // Compared in order: the logs were built with ascending dates, and the list has to keep
        // that order.
        QCOMPARE(got, records);
    }

    // The exposure scan reads the same logs as the full query, and a scratch measurement
    // filled from its rows gives the same Ai(8), points and shift VDV as the whole log.
    void exposureRows_data() {
        // The same columns and rows, because exposureRows() calls filters() and fetchedFilter(),
        // which fetch them by name.
        filters_data();
    }
    void exposureRows() {
        filters(); // the same archive and filter; also checks the full query's answer
        const ArchiveFilter f = fetchedFilter();
        // Runs the chain from partial exposure to points and shift VDV and puts the results into
        // one text. The totals start afresh for each log, so nothing carries over, and TotalPoints
        // reads them only after the other calls have used them. A figure that does not exist shows
        // as -1, which keeps it apart from a real 0.
        const auto figures = [](Measurement& m, int mode) {
            GroupTotals t;
            const float a8 = PartialA8(m, mode, &t);
            const auto points =
                ExposurePoints(m, mode, PointsSpan::Exposure, Criteria::FromPreferences(gPrefs), &t);
            const auto vdv = ShiftVdv(m, &t);
            return QStringLiteral("%1 %2 %3 %4 %5")
                .arg(a8)
                .arg(points.value_or(-1))
                .arg(vdv.value_or(-1))
                .arg(t.gSumA8Squares)
                .arg(TotalPoints(t));
        };
        QStringList expected, got;
        for (const ArchiveLog& l : all(*m_filtered, f)) {
            Measurement m = l.toMeasurement();
            expected << QStringLiteral("%1|%2|%3|%4")
                            .arg(l.employee, l.startDate.toString(Qt::ISODate))
                            .arg(l.mode)
                            .arg(figures(m, l.mode));
        }
        // One measurement serves all rows and starts with values that occur in none of the logs. A
        // field that fill() left alone, and that the figures depend on, would therefore show up as
        // a difference.
        Measurement scratch = ArchLog("Z9", 9, 9, 7.5, "Someone else"); // every row overwrites it
        scratch.dVdvX = 99, scratch.dVdvY = 55, scratch.dVdvZ = 66;
        scratch.iDurHours = 3, scratch.iDurMinutes = 7, scratch.iDurSeconds = 11;
        scratch.lExpHours = 5, scratch.lExpMinutes = 45, scratch.sInclude = QStringLiteral("N");
        QString error;
        QVERIFY2(ForEachExposureRow(
                     *m_filtered, f,
                     [&](const ArchiveExposureRow& r) {
                         // Has to come before figures(), which reads nothing of the row but its
                         // mode; the rest comes from scratch.
                         r.fill(scratch);
                         got << QStringLiteral("%1|%2|%3|%4")
                                    .arg(QString::fromUtf8(r.employee), r.startDate.toString(Qt::ISODate))
                                    .arg(r.mode)
                                    .arg(figures(scratch, r.mode));
                     },
                     error),
                 qPrintable(error));
        // The scan is not held to the order of the full query. Sorting both lists still compares
        // every row, duplicates included.
        expected.sort();
        got.sort();
        QCOMPARE(got, expected);
    }

    // Searches inside names: through the trigram index where there is one, with the
    // search's own case rules (letters with and without accents differ), and kept in step
    // with the logs as they are added, changed and forgotten. (After the tests that share
    // one archive: a PostgreSQL scratch archive is the same database emptied.)
    void likeSearchesInsideNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("inside a name, any case") << "ESUT" << QStringList{"R1"};
        QTest::newRow("accents differ") << "Ozil" << QStringList{"R2"};
        // The text runs across the blank in Mesut Özil, with the case of every letter reversed,
        // the accented one included.
        QTest::newRow("an accented letter in any case") << "T öZIL" << QStringList{"R1"};
        QTest::newRow("across a blank") << "e\" d" << QStringList{"R3"};
        QTest::newRow("quotes are characters") << "\"Ace\"" << QStringList{"R3"};
        QTest::newRow("one quote") << "o \"" << QStringList{"R3"};
        // Two letters make no trigram, so an index of trigrams alone cannot answer this; the name
        // has to be found all the same.
        QTest::newRow("shorter than a trigram") << "Al" << QStringList{"R4"};
        QTest::newRow("a renamed worker's old name") << "Nobody" << QStringList{};
        QTest::newRow("a renamed worker's new name") << "Renamed" << QStringList{"R5"};
        QTest::newRow("a forgotten file's worker") << "Gone" << QStringList{};
    }
    void likeSearchesInsideNames() {
        QFETCH(QString, text);
        QFETCH(QStringList, records);
        Archive a;
        openArchive(a, newArchive());
#ifndef TREMORA_ARCHIVE_PG
        // Without the index a plain scan could give the same answers and the rows would prove
        // nothing about it, so the SQLite build insists that it is there.
        QVERIFY(a.searchesNameTrigrams());
#endif
        QList<Measurement> logs{ArchLog("T1", 1, 1, 1, "Mesut Özil"), ArchLog("T1", 1, 2, 1, "Ozil"),
                                ArchLog("T1", 1, 3, 1, "Jo \"Ace\" Doe"), ArchLog("T1", 1, 4, 1, "Al"),
                                ArchLog("T1", 1, 5, 1, "Nobody")};
        add(a, file(QStringLiteral("names.cd5"), ArchFolder(QStringLiteral("names"), logs)));
        // Serial number and start stay the same, so the second add updates the log in place.
        // Nobody must then find nothing and Renamed must find R5, which fails if the index keeps
        // the old name.
        logs[4].sEmployee = QStringLiteral("Renamed"); // the same log, saved again renamed
        add(a, file(QStringLiteral("names.cd5"), ArchFolder(QStringLiteral("names"), logs)));
        const QString gone = file(QStringLiteral("gone.cd5"),
                                  ArchFolder(QStringLiteral("gone"), {ArchLog("T2", 2, 6, 1, "Gone Worker")}));
        // Added and at once forgotten, so that the row searching for Gone shows whether the index
        // dropped the name along with the log.
        add(a, gone);
        int removed = 0;
        QString error;
        QVERIFY2(a.forget(gone, removed, error), qPrintable(error));
        QCOMPARE(removed, 1);
        ArchiveFilter f;
        f.employee = text;
        f.like = true;
        QStringList got;
        for (const ArchiveLog& l : all(a, f))
            got << l.record;
        QCOMPARE(got, records);
    }

    // Ai(8) and points come from the grid's fields under the criteria of the moment.
    void calculatedColumnsFollowCriteria() {
        Archive a;
        openArchive(a, newArchive());
        Measurement m = ArchLog("C1", 4, 8, 0, "Vega");
        // The root of 1.5² + 2.0² = 6.25 is 2.5. Over 8 hours the daily value equals the vector
        // sum, so both columns show 2.50.
        m.dX = 1.5, m.dY = 2.0, m.dZ = 0; // vector sum 2.5
        m.lExpHours = 8;
        add(a, file(QStringLiteral("calc.cd5"), ArchFolder(QStringLiteral("calc"), {m})));
        const QList<ArchiveLog> logs = all(a);
        QCOMPARE(logs.size(), 1);
        const QStringList header = ArchiveListHeader();
        Criteria c = Criteria::FromPreferences(gPrefs);
        const QLocale locale = DisplayNumberLocale(QLocale::c());
        QStringList row = ArchiveListRow(logs[0], c, locale);
        // The cells are looked up by the header's position, so header and row must have the same
        // columns.
        QCOMPARE(row.size(), header.size());
        QCOMPARE(row[header.indexOf("Vector Sum")], QStringLiteral("2.50"));
        QCOMPARE(row[header.indexOf("Ai(8)")], QStringLiteral("2.50"));
        // Points are 100 times the square of Ai(8) over the action value: with the action value at
        // 2.5 that gives 100.
        QCOMPARE(row[header.indexOf("Exposure Points")], QStringLiteral("100"));
        QCOMPARE(row[header.indexOf("Date")], QStringLiteral("2026-03-04"));
        // Doubling the action value quarters the points: (2.5 / 5.0)² × 100 = 25. The same log
        // object is used again, so the points are worked out when the row is made and not read
        // from the archive.
        c.action[CritHav] = 5.0;
        row = ArchiveListRow(logs[0], c, locale);
        QCOMPARE(row[header.indexOf("Exposure Points")], QStringLiteral("25"));
    }

    // Logs of one list come in different units: each row names the unit of its X, Y and Z,
    // and the figures are the grid's (a USB instrument's velocity in m/s shows as mm/s).
    void listNamesTheUnitOfEachLog() {
        Archive a;
        openArchive(a, newArchive());
        Measurement accel = ArchLog("U1", 4, 8, 2.0, "Vega");
        Measurement velocity = ArchLog("U2", 4, 9, 0.0045, "Vega");
        // Marks the values as velocity, not acceleration. With this instrument 0.0045 is in m/s
        // and is listed as 4.500 mm/s.
        velocity.iIntegration = 1;
        velocity.sInstrument = QStringLiteral("Ondrix"); // its velocities arrive in m/s
        Measurement inG = ArchLog("U3", 4, 10, 9.807, "Vega");
        // Selects g as the unit: 9.807 m/s² divided by 9.807 is listed as 1.00.
        inG.iUnits = 2;
        add(a, file(QStringLiteral("units.cd5"), ArchFolder(QStringLiteral("units"), {accel, velocity, inG})));
        const QList<ArchiveLog> logs = all(a);
        QCOMPARE(logs.size(), 3);
        const QStringList header = ArchiveListHeader();
        // The unit belongs right behind the three axis values it applies to.
        QCOMPARE(header.indexOf("Unit"), header.indexOf("Z") + 1);
        const Criteria c = Criteria::FromPreferences(gPrefs);
        const QLocale locale = DisplayNumberLocale(QLocale::c());
        // In the order of the start hours 8, 9 and 10. Velocities show three decimals, the other
        // two units two.
        const QStringList expected[] = {{"2.00", "ms-2"}, {"4.500", "mms-1"}, {"1.00", "g"}};
        for (int i = 0; i < 3; ++i) {
            const QStringList row = ArchiveListRow(logs[i], c, locale);
            QCOMPARE(row.size(), header.size());
            QCOMPARE((QStringList{row[header.indexOf("X")], row[header.indexOf("Unit")]}), expected[i]);
        }
    }

    // An add is all or nothing: cancelled after two of three logs, it leaves neither logs nor a
    // file entry, and the counts stay at zero.
    void cancelledAddLeavesNothing() {
        Archive a;
        openArchive(a, newArchive());
        std::atomic<bool> cancel{false};
        ArchiveProgress progress;
        progress.cancel = &cancel;
        int steps = 0;
        progress.step = [&](int done, int total) {
            steps = done;
            QCOMPARE(total, 3);
            // Set from inside the callback, so the add must look at the flag between logs. Had it
            // gone on to the third, steps would have ended at 3.
            if (done == 2)
                cancel = true;
        };
        ArchiveAddCounts n;
        QString error;
        QVERIFY(!a.addFile(fileA(), n, error, progress));
        QVERIFY2(error.contains(QLatin1String("cancelled")), qPrintable(error));
        QCOMPARE(steps, 2);
        QCOMPARE(n.added, 0);
        QVERIFY(all(a).isEmpty());
        QVERIFY(files(a).isEmpty());
    }

    // A file that cannot be read fails with its name in the message and leaves no trace in the
    // database, not even an entry in the list of files.
    void unreadableFileAddsNothing() {
        Archive a;
        openArchive(a, newArchive());
        const QString bad = m_dir.filePath(QStringLiteral("damaged.cd5"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is no data file\n");
        f.close();
        ArchiveAddCounts n;
        QString error;
        QVERIFY(!a.addFile(bad, n, error));
        QVERIFY2(error.contains(QLatin1String("damaged.cd5")), qPrintable(error));
        QVERIFY(all(a).isEmpty());
        QVERIFY(files(a).isEmpty());
        QCOMPARE(add(a, fileA()).added, 3); // the archive goes on working
    }

    void newerSchemaRefused() {
        const QString where = newArchive();
        {
            // Lives in a block of its own, so its connection is closed before the second archive
            // opens the same database.
            Archive a;
            openArchive(a, where);
            QVERIFY(exec(a, QStringLiteral("UPDATE archive_schema SET version = 99")));
        }
        Archive b;
        QString error;
        QVERIFY(!b.open(where, error));
        QVERIFY2(error.contains(QLatin1String("newer version of Tremora")), qPrintable(error));
        // A refused database must not stay open behind the error.
        QVERIFY(!b.isOpen());
    }

    void foreignDatabaseRefused() {
        const QString where = newArchive();
        {
            // Another program's tables, made through a bare connection of the same driver.
            Archive a;
            // Opening creates the archive's tables, which are then dropped again; what remains is
            // a connection to a database without them.
            openArchive(a, where);
            for (const char* t :
                 {"archive_machine_logs", "archive_appearances", "archive_logs", "archive_files", "archive_schema"})
                QVERIFY(exec(a, QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(t))));
            // The database must not be empty: open() turns an empty one into a new archive, while
            // one with only unknown tables has to be refused.
            QVERIFY(exec(a, QStringLiteral("CREATE TABLE patients (name TEXT)")));
        }
        Archive b;
        QString error;
        QVERIFY(!b.open(where, error));
        QVERIFY2(error.contains(QLatin1String("not a Tremora archive")), qPrintable(error));
    }

    // Two clients add the same four files at the same time. Whichever comes first, a log must be
    // stored once and neither client may fail.
    void concurrentAddsKeepEachLogOnce() {
        const QString where = newArchive();
        QStringList paths;
        for (int k = 0; k < 4; ++k) {
            QList<Measurement> logs;
            // Every file shares its first 40 logs with every other file.
            for (int i = 0; i < 60; ++i)
                logs << ArchLog(i < 40 ? "SHARED" : QStringLiteral("OWN%1").arg(k), 1 + i % 28, i % 24, 1 + i,
                                "Crew");
            paths << file(QStringLiteral("crew%1.cd5").arg(k),
                          ArchFolder(QStringLiteral("crew%1").arg(k), logs));
        }
        { // create the schema first, as a program that opened the archive before would have
            Archive a;
            openArchive(a, where);
        }
        std::atomic<int> failures{0};
        // Each thread opens an archive of its own, because a Qt database connection may be used
        // only in the thread that created it. Failures are counted in an atomic and compared after
        // both threads have joined.
        auto client = [&]() {
            Archive a;
            QString error;
            if (!a.open(where, error)) {
                ++failures;
                return;
            }
            // Both clients go through the files in the same order, which makes them meet on the
            // same logs.
            for (const QString& p : paths) {
                ArchiveAddCounts n;
                if (!a.addFile(p, n, error)) {
                    qWarning("%s", qPrintable(error));
                    ++failures;
                }
            }
        };
        std::thread one(client), two(client);
        one.join();
        two.join();
        QCOMPARE(failures.load(), 0);
        Archive a;
        openArchive(a, where);
        // The 40 shared logs count once and each of the four files adds 20 of its own: 120.
        QCOMPARE(all(a).size(), 40 + 4 * 20);
        // A shared log still counts in every file that holds it.
        for (const ArchiveFile& f : files(a))
            QCOMPARE(f.logs, 60);
    }

    // Years 0 to 79 belong to the 2000s and 80 to 99 to the 1900s, with rows on both sides of the
    // border. Four-digit years are kept as they are, and an expected 0 stands for no date.
    void startDateYears_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("expected");
        QTest::newRow("00") << 0 << 2000;
        QTest::newRow("79") << 79 << 2079;
        QTest::newRow("80") << 80 << 1980;
        QTest::newRow("99") << 99 << 1999;
        QTest::newRow("four digits") << 2031 << 2031;
        QTest::newRow("four digits past 2079") << 2088 << 2088;
        QTest::newRow("no year") << -1 << 0;
    }
    void startDateYears() {
        QFETCH(int, year);
        QFETCH(int, expected);
        Measurement m = ArchLog("Y", 29, 1, 1, "Y");
        // Makes the start 29 February, a day that exists in the rows for 2000, 1980 and 2088 and
        // in none of the others, so a year put into the wrong century can also show in whether the
        // date is valid.
        m.iStartMonth = 2;
        m.iStartYear = int16_t(year);
        const QDate d = CalendarStartDate(m);
        if (expected == 0) { // a log without a start date has no archive date, not one in 1 BC
            QVERIFY(!d.isValid());
            return;
        }
        // 29 February exists only in leap years: 2000 and 1980 are, the rest are not.
        QCOMPARE(d.isValid(), QDate::isLeapYear(expected));
        // The 28th exists in every year, so from here on the year itself can be compared.
        m.iStartDay = 28;
        QCOMPARE(CalendarStartDate(m), QDate(expected, 2, 28));
        // The archive's log keeps its full date, whatever the year.
        QCOMPARE(CalendarStartDate(ArchiveLogOf(m, ModeHAV).toMeasurement()), QDate(expected, 2, 28));
    }

    // The two readings of a two-digit year side by side: the tree's order and the calendar's.
    void twoDigitYears_data() {
        // The tree changes century at 30, the calendar at 80. From 30 to 79 they are a hundred
        // years apart, outside that range they agree, and a four-digit year passes through both.
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("tree");
        QTest::addColumn<int>("calendar");
        QTest::newRow("29") << 29 << 2029 << 2029;
        QTest::newRow("30") << 30 << 1930 << 2030;
        QTest::newRow("79") << 79 << 1979 << 2079;
        QTest::newRow("80") << 80 << 1980 << 1980;
        QTest::newRow("four digits") << 2085 << 2085 << 2085;
    }
    void twoDigitYears() {
        QFETCH(int, year);
        QFETCH(int, tree);
        QFETCH(int, calendar);
        QCOMPARE(TreeYear(year), tree);
        QCOMPARE(CalendarYear(year), calendar);
    }

    // --like folds the case of every letter, not only A to Z, the same on both databases;
    // a letter without its accent is another letter.
    void likeFoldsTheCaseOfEveryLetter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // Both spellings are found, listed by their start hours 1 and 2 and not by the alphabet.
        QTest::newRow("capitals find small") << "ÖZIL" << QStringList{"ÖZIL", "özil"};
        QTest::newRow("small find capitals") << "özil" << QStringList{"ÖZIL", "özil"};
        QTest::newRow("part of the name") << "Öz" << QStringList{"ÖZIL", "özil"};
        QTest::newRow("no accent is another name") << "Ozil" << QStringList{"Ozil"};
        QTest::newRow("greek") << "ΣΩΜΑ" << QStringList{"σωμα"};
    }
    void likeFoldsTheCaseOfEveryLetter() {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        Archive a;
        openArchive(a, newArchive());
        Folder f = ArchFolder(QStringLiteral("names"),
                              {ArchLog("N1", 1, 1, 1, QStringLiteral("ÖZIL")),
                               ArchLog("N1", 1, 2, 1, QStringLiteral("özil")),
                               ArchLog("N1", 1, 3, 1, QStringLiteral("Ozil")),
                               ArchLog("N1", 1, 4, 1, QStringLiteral("σωμα"))});
        ArchiveAddCounts n;
        QString error;
        // Hands the folder over directly under a source name, with no data file in between, so the
        // letters reach the archive exactly as typed here.
        QVERIFY2(a.addFolders(QStringLiteral("names"), {f}, n, error), qPrintable(error));
        ArchiveFilter filter;
        filter.employee = typed;
        filter.like = true;
        QStringList got;
        for (const ArchiveLog& l : all(a, filter))
            got << l.employee;
        QCOMPARE(got, found);
        // The exposure scan reads through the same terms.
        QStringList scanned;
        QVERIFY2(ForEachExposureRow(
                     a, filter, [&](const ArchiveExposureRow& r) { scanned << QString::fromUtf8(r.employee); }, error),
                 qPrintable(error));
        // Only the number is compared, because the scan may deliver its rows in another order.
        QCOMPARE(scanned.size(), found.size());
    }

    // A NUL in any text (PostgreSQL refuses it in every text column) becomes a blank: the
    // file's logs all go in, and the same file again leaves them unchanged.
    void nulInTextsBecomesABlank() {
        Archive a;
        openArchive(a, newArchive());
        // Joined from parts, so that the NUL stands in the middle of the text and does not end it.
        const QString nul = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
        Measurement m = ArchLog(QStringLiteral("S") + QChar(0) + QStringLiteral("1"), 1, 1, 1, nul, nul, nul);
        m.sNote = nul;
        Folder f = ArchFolder(nul, {m, ArchLog("N2", 1, 2, 1, "Plain")});
        ArchiveAddCounts n;
        QString error;
        QVERIFY2(a.addFolders(QStringLiteral("nul"), {f}, n, error), qPrintable(error));
        QCOMPARE(n.added, 2);
        const QList<ArchiveLog> logs = all(a);
        QCOMPARE(logs.size(), 2);
        for (const QString& text : {logs[0].employee, logs[0].tool, logs[0].location, logs[0].note,
                                    logs[0].folderName, logs[0].groupName})
            QCOMPARE(text, QStringLiteral("A B"));
        // The serial number helps to identify a log, so it has to be cleaned in the same way as
        // the other texts.
        QCOMPARE(logs[0].serialNo, QStringLiteral("S 1"));
        ArchiveAddCounts again;
        QVERIFY2(a.addFolders(QStringLiteral("nul"), {f}, again, error), qPrintable(error));
        // The blank has to be put in before the comparison with the stored log. Otherwise the raw
        // text would differ from the stored A B, and the same folder would count as changed each
        // time.
        QCOMPARE(again.unchanged, 2);
    }
};

// Creates a QCoreApplication, which Qt needs to load its database drivers, but no graphical one,
// so the test runs without a display. The moc output is included below because the class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
