// The commands under input an attacker or an unlucky user gives them: options given twice,
// archives that are not there or are no files, read-only archives, outputs over the
// archive's own files or the data file read, addresses that cannot be used, plan files that
// are FIFOs. Every case ends with a message and its exit code, and leaves the data as it was.
#include "ArchiveFixture.h"
#include "CliRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// All cases share one data file and one archive made by initTestCase, and none may change them:
// the tests compare bytes, rows and the presence of files after the command. Cases that need
// special modes or odd file types work on copies or entries of their own.
class TestCliHostileInput : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The data file with two logs, and the archive filled from it. The tables refer to them as
    // DATA and ARCHIVE.
    QString m_file, m_archive;

    // Takes the whole command line as it is, --archive included, because many cases are about that
    // very option being doubled, missing or odd.
    CliRun run(const QStringList& args, const QStringList& prefix = {}) {
        return RunCli(m_dir.filePath(QStringLiteral("config")), args, 30000, prefix);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Puts real paths in place of the words in the tables. They are replaced inside an argument
    // too, so ARCHIVE-wal becomes the archive's path with -wal after it. Each result is searched
    // for the next word, so the scratch path must not contain DATA or DIR itself.
    QStringList replaced(QStringList args) const {
        for (QString& a : args)
            a.replace(QLatin1String("ARCHIVE"), m_archive).replace(QLatin1String("DATA"), m_file).replace(
                QLatin1String("DIR"), m_dir.path());
        return args;
    }
    // A file that is missing or cannot be read gives an empty array, so losing a file that had
    // content shows up as a difference.
    QByteArray contents(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts newlines, header included: the shared archive with its two logs gives 3.
    int listedRows(const QString& archive) {
        return int(run({"archive", "list", "--archive", archive}).out.count('\n'));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_file = WriteArchFile(path(QStringLiteral("s.cd5")),
                               ArchFolder(QStringLiteral("S"), {ArchLog("S1", 2, 8, 3.0, "Smith"),
                                                                ArchLog("S1", 3, 8, 2.0, "Jones", "Saw")}));
        m_archive = path(QStringLiteral("archive.sqlite"));
        QCOMPARE(run({"archive", "add", m_file, "--archive", m_archive}).code, 0);
        // A second name for the data file, used to see whether export follows links when it
        // compares output and input.
        QVERIFY(QFile::link(m_file, path(QStringLiteral("o.csv"))));
        // This link points to a journal that does not exist. Creating such a link succeeds, and a
        // program writing to it would make the journal beside the archive.
        QVERIFY(QFile::link(m_archive + QStringLiteral("-journal"), path(QStringLiteral("journal-link.csv"))));
    }

    // Usage errors (exit 2) that change nothing: an option twice, --week-start without
    // --weekly, a period that ends before it starts, an output that is the data file read.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString twice = QStringLiteral("given more than once");
        // An empty message is contained in any text, so rows with "" check the exit code, the
        // silent stdout and the untouched files, but not the wording.
        QTest::newRow("list --employee twice") << QStringList{"archive", "list", "--employee", "a", "--employee", "b", "--archive", "ARCHIVE"} << "";
        QTest::newRow("list --like twice") << QStringList{"archive", "list", "--like", "--like", "--archive", "ARCHIVE"} << twice;
        QTest::newRow("list --archive twice") << QStringList{"archive", "list", "--archive", "ARCHIVE", "--archive", "ARCHIVE"} << twice;
        // The second --archive names a new file, so the test can also see that neither value was
        // acted on.
        QTest::newRow("add --archive twice") << QStringList{"archive", "add", "DATA", "--archive", "ARCHIVE", "--archive", "DIR/other.sqlite"} << twice;
        // The period is refused as a mistake instead of giving an empty list, which would look
        // like a period without logs.
        QTest::newRow("list from after to") << QStringList{"archive", "list", "--from", "2026-03-05", "--to", "2026-03-01", "--archive", "ARCHIVE"} << "later than --to";
        QTest::newRow("exposure --employee twice") << QStringList{"exposure", "--employee", "a", "--employee", "b", "--archive", "ARCHIVE"} << twice;
        QTest::newRow("exposure --mode twice") << QStringList{"exposure", "--employee", "a", "--mode", "hav", "--mode", "wbv", "--archive", "ARCHIVE"} << twice;
        QTest::newRow("exposure --weekly twice") << QStringList{"exposure", "--employee", "a", "--weekly", "--weekly", "--archive", "ARCHIVE"} << twice;
        QTest::newRow("exposure --week-start alone") << QStringList{"exposure", "--employee", "a", "--week-start", "monday", "--archive", "ARCHIVE"} << "--week-start is for --weekly";
        QTest::newRow("exposure from after to") << QStringList{"exposure", "--employee", "a", "--from", "2026-03-05", "--to", "2026-03-01", "--archive", "ARCHIVE"} << "later than --to";
        QTest::newRow("surveillance --archive twice") << QStringList{"surveillance", "--archive", "ARCHIVE", "--archive", "ARCHIVE"} << twice;
        QTest::newRow("surveillance from after to") << QStringList{"surveillance", "--from", "2026-03-05", "--to", "2026-03-01", "--archive", "ARCHIVE"} << "later than --to";
        QTest::newRow("tools --by-location twice") << QStringList{"tools", "--by-location", "--by-location", "DATA"} << "";
        QTest::newRow("tools --mode twice") << QStringList{"tools", "--mode", "hav", "--mode", "wbv", "DATA"} << "";
        QTest::newRow("export --histories twice") << QStringList{"export", "DATA", "--out", "DIR/h.xlsx", "--histories", "--histories"} << twice;
        QTest::newRow("plan --wbv twice") << QStringList{"plan", "--wbv", "--wbv", "Drill=2@1:00"} << "";
        // o.csv has another name than the input but is a link to it, so comparing the two paths as
        // text would not find the clash.
        QTest::newRow("export over its input through a link") << QStringList{"export", "DATA", "--out", "DIR/o.csv"} << "would be replaced";
        QTest::newRow("export into a folder named as its input") << QStringList{"export", "DATA", "--out", "DATA"} << "would be replaced";
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Taken before the command, since the export rows name the data file itself as output and
        // would overwrite it if they were let through.
        const QByteArray before = contents(m_file);
        const CliRun r = run(replaced(args));
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        QCOMPARE(contents(m_file), before);
        // Only the row with two archives names this file; it must not have been made before the
        // doubled option was noticed.
        QVERIFY(!QFile::exists(path(QStringLiteral("other.sqlite"))));
    }

    // Only adding makes an archive: every other command on a missing one says so (exit 1)
    // and makes nothing, the default archive of tools included.
    void missingArchivesAreNotMade_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("list") << QStringList{"archive", "list", "--archive", "DIR/typo.sqlite"};
        QTest::newRow("files") << QStringList{"archive", "files", "--archive", "DIR/typo.sqlite"};
        QTest::newRow("forget") << QStringList{"archive", "forget", "DATA", "--archive", "DIR/typo.sqlite"};
        QTest::newRow("exposure") << QStringList{"exposure", "--employee", "Smith", "--archive", "DIR/typo.sqlite"};
        QTest::newRow("surveillance") << QStringList{"surveillance", "--archive", "DIR/typo.sqlite"};
        QTest::newRow("tools") << QStringList{"tools", "--archive", "DIR/typo.sqlite"};
        // Without --archive and without data files, tools turns to the default archive, whose
        // place depends on the environment set in the test.
        QTest::newRow("tools, default archive") << QStringList{"tools"};
    }
    void missingArchivesAreNotMade() {
        QFETCH(QStringList, args);
        const QString data = path(QStringLiteral("data-home"));
        // env sets XDG_DATA_HOME for the child alone. It points to a folder that does not exist,
        // which keeps the user's real archive out of the test and lets any folder made there be
        // noticed.
        const CliRun r = run(replaced(args), {QStringLiteral("env"), QStringLiteral("XDG_DATA_HOME=") + data});
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        // The path the message has to name: the one given, or the default below data-home.
        const QString where = args.contains(QStringLiteral("--archive"))
                                  ? path(QStringLiteral("typo.sqlite"))
                                  : data + QStringLiteral("/Tremora/archive.sqlite");
        QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("No archive at ") + where), r.err.constData());
        QVERIFY(!QFile::exists(path(QStringLiteral("typo.sqlite"))));
        // Looking for the default archive must not even create the folders that lead to it.
        QVERIFY(!QFileInfo::exists(data));
    }

    // An archive path that is, or links to, something other than a regular file is refused
    // before SQLite opens it (a FIFO would hold the command for ever, a device gets a journal
    // made beside it).
    void archivesThatAreNoRegularFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        // Four kinds of entry, each with a command that writes and one that reads: eight rows.
        for (const char* command : {"add", "list"}) {
            QTest::addRow("FIFO, %s", command) << "fifo" << command;
            QTest::addRow("link to a FIFO, %s", command) << "fifo-link" << command;
            QTest::addRow("folder, %s", command) << "folder" << command;
            QTest::addRow("link to /dev/null, %s", command) << "null-link" << command;
        }
    }
    void archivesThatAreNoRegularFile() {
        QFETCH(QString, name);
        QFETCH(QString, command);
        const QString fifo = path(QStringLiteral("fifo"));
        // The first row makes all four entries and the later ones reuse them; mkfifo and link
        // would fail on names already there.
        if (!QFileInfo::exists(fifo)) {
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, path(QStringLiteral("fifo-link"))));
            QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path(QStringLiteral("null-link"))));
        }
        QStringList args{"archive", command};
        // add needs a data file to get as far as the archive; list takes none.
        if (command == QLatin1String("add"))
            args << m_file;
        const CliRun r = run(args + QStringList{"--archive", path(name)});
        // A run that had to be given up has the code -1. It is checked first so that a hang is
        // reported as one and not as a wrong exit code.
        QVERIFY2(r.code != -1, "the command hung on the archive");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("is not a regular file"), r.err.constData());
        // Looks beside the name given, and the next line beside the FIFO itself, because a journal
        // could be made at either place when the name is a link.
        QVERIFY(!QFileInfo::exists(path(name) + QStringLiteral("-journal")));
        QVERIFY(!QFileInfo::exists(fifo + QStringLiteral("-journal")));
    }

    // An archive this user cannot write, in a folder it cannot write either (not even a
    // journal can be made) or as a read-only file: every read works, only writes are refused.
    void readOnlyArchivesAreRead_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // Two ways of being read-only times six commands. The five that read must give 0, and add
        // is the only one expected to fail.
        for (const char* how : {"folder", "file"}) {
            QTest::addRow("%s: list", how) << how << QStringList{"archive", "list"} << 0;
            QTest::addRow("%s: files", how) << how << QStringList{"archive", "files"} << 0;
            QTest::addRow("%s: exposure", how) << how << QStringList{"exposure", "--employee", "Smith"} << 0;
            QTest::addRow("%s: surveillance", how) << how << QStringList{"surveillance"} << 0;
            QTest::addRow("%s: tools", how) << how << QStringList{"tools"} << 0;
            QTest::addRow("%s: add", how) << how << QStringList{"archive", "add", "DATA"} << 1;
        }
    }
    void readOnlyArchivesAreRead() {
        QFETCH(QString, how);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        // Works on a copy for each kind, so the shared archive keeps its modes. The copy is made
        // by the first row that needs it and used again by the others.
        const QString folder = path(QStringLiteral("guarded-") + how);
        const QString archive = folder + QStringLiteral("/archive.sqlite");
        if (!QFileInfo::exists(archive)) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::copy(m_archive, archive));
        }
        const auto read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        const auto write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        // The other user must get through the scratch folder, and must be able to read the data
        // file, or add would fail for a reason that has nothing to do with the archive.
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | read | enter);
        QFile::setPermissions(m_file, QFile::permissions(m_file) | read);
        QFile::setPermissions(archive, read);
        // For "folder" no file can be made beside the archive, so not even a journal. For "file"
        // the folder is open to all and only the archive's own mode forbids writing.
        QFile::setPermissions(folder, how == QLatin1String("folder") ? read | enter : read | enter | write);
        // As a user without root's power over file modes.
        QStringList prefix;
        if (::geteuid() == 0)
            prefix = {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                      QStringLiteral("--clear-groups")};
        // The archive's path is added after replaced(), as it is already a real one and differs
        // from what ARCHIVE stands for.
        const CliRun r = run(replaced(args) + QStringList{"--archive", archive}, prefix);
        // The modes go back before the first check, which would leave the function on failure and
        // keep a folder that cannot be cleaned up.
        QFile::setPermissions(folder, read | enter | write);
        QFile::setPermissions(archive, read | QFile::WriteOwner);
        QCOMPARE(r.code, code);
        if (code == 0) {
            QVERIFY2(r.out.contains('\n'), r.err.constData()); // at least the header
        } else {
            QVERIFY2(r.err.contains("read-only"), r.err.constData());
        }
        // Holds for add as well: its refusal has to speak of the read-only archive, not of a
        // failure to open it.
        QVERIFY(!r.err.contains("Cannot open"));
    }

    // --xlsx and --csv onto a file of the archive read, there or not yet (a journal written
    // by the export would be taken for the archive's own): usage errors, nothing written.
    void outputsOverTheArchiveFiles_data() {
        QTest::addColumn<QString>("output");
        QTest::newRow("the archive") << "ARCHIVE";
        QTest::newRow("its -wal") << "ARCHIVE-wal";
        QTest::newRow("its -shm") << "ARCHIVE-shm";
        QTest::newRow("its -journal") << "ARCHIVE-journal";
        QTest::newRow("a link to its -journal") << "DIR/journal-link.csv";
    }
    void outputsOverTheArchiveFiles() {
        QFETCH(QString, output);
        // replaced() works on lists, hence the list of one and first().
        output = replaced({output}).first();
        // True only for the archive itself. For the link it is false, since exists() follows the
        // link and its target is missing; it would turn true if a command wrote through it.
        const bool existed = QFileInfo::exists(output);
        // Three commands that read the archive and can write a table, each of which has to refuse
        // the same output.
        for (const QStringList& command :
             {QStringList{"archive", "list"}, QStringList{"surveillance"}, QStringList{"tools"}}) {
            const CliRun r = run(command + QStringList{"--csv", output, "--archive", m_archive});
            QCOMPARE(r.code, 2);
            QVERIFY2(r.err.contains("is a file of the archive read"), r.err.constData());
        }
        QCOMPARE(QFileInfo::exists(output), existed);
        QVERIFY(!QFileInfo::exists(m_archive + QStringLiteral("-journal")));
        // Three lines, the header and two logs, show that the archive can still be read and has
        // lost nothing.
        QCOMPARE(listedRows(m_archive), 3);
    }

    // Addresses that cannot be used say which part is wrong; none is quietly dropped.
    void addressesThatCannotBeUsed_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("port out of range") << "postgresql://u@localhost:99999/db" << "port 99999 is not a number from 1 to 65535";
        QTest::newRow("port not a number") << "postgresql://u@localhost:54x/db" << "port 54x is not a number from 1 to 65535";
        // The port may also come from the query part, where it has to pass the same range check; 0
        // lies just below it.
        QTest::newRow("?port= out of range") << "postgresql://u@localhost/db?port=0" << "port 0 is not a number from 1 to 65535";
        QTest::newRow("unknown setting") << "postgresql://u@localhost/db?colour=red" << "colour is not a setting the archive takes";
        // %20 decodes to a space, and in a connection string of key=value pairs a space starts the
        // next setting: the value of sslmode would bring a host along with it.
        QTest::newRow("a setting that would carry another")
            << "postgresql://u@localhost/db?sslmode=require%20host=elsewhere" << "holds characters other than";
    }
    void addressesThatCannotBeUsed() {
        QFETCH(QString, url);
        QFETCH(QString, message);
        const CliRun r = run({"archive", "list", "--archive", url});
        // The command line itself is well formed, so an address that cannot be used is a failure
        // with code 1 and not a usage error with code 2.
        QCOMPARE(r.code, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    }

    // Plan files are read as regular files only: a FIFO would block the read for ever.
    void planFileThatIsAFifo() {
        const QString fifo = path(QStringLiteral("plan.fifo"));
        // Nothing ever opens the other end, so a plain open for reading would wait without end.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const CliRun r = run({"plan", "--json", fifo});
        QVERIFY2(r.code != -1, "plan waited on the FIFO");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("is not a regular file"), r.err.constData());
    }

    // --wbv over a hand-arm plan file, and a day of more than 24 hours: both get a note.
    void planNotes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("note");
        // The plan file says HAV while the option says whole-body; the option wins, and the note
        // tells the user so.
        QTest::newRow("--wbv on a HAV plan") << QStringList{"plan", "--wbv", "--json", "PLAN"} << "--wbv reads it as a whole-body plan";
        // 20:00 and 5:00 add up to 25 hours, one more than a day has.
        QTest::newRow("more than 24 hours") << QStringList{"plan", "A=2@20:00", "B=2@5:00"} << "more than the 24 hours of a day";
    }
    void planNotes() {
        QFETCH(QStringList, args);
        QFETCH(QString, note);
        const QString plan = path(QStringLiteral("hav.tremora-plan"));
        QFile f(plan);
        // WriteOnly empties the file first, so each row starts from the same plan, whether it uses
        // it or not.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": "tremora-plan", "version": 1, "mode": "HAV", "tasks": [{"name": "Drill", "magnitude": 3, "time": "1:00"}]})");
        // Closing writes out the buffer; the child would otherwise find an empty or partial plan.
        f.close();
        // PLAN is a word of this test alone and not known to replaced().
        args.replaceInStrings(QStringLiteral("PLAN"), plan);
        const CliRun r = run(args);
        // A note is not an error: the code stays 0 and the table with its Total line is still
        // printed, with the note apart from it on stderr.
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains(note.toUtf8()), r.err.constData());
        QVERIFY(r.out.contains("Total"));
    }
};

// Runs the slots without a GUI, so no display is needed. As in any .cpp that defines a Q_OBJECT
// class, the moc output follows.
QTEST_GUILESS_MAIN(TestCliHostileInput)
#include "tst_cli_hostile_input.moc"
