// Large data files are read in blocks and written through one buffer: lines and bytes must
// come out as they do from a file held whole in memory, wherever the blocks end.
#include "files/DataFileLines.h"
#include "files/FileManager.h"
#include "model/FolderTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QList<QByteArray> Lines(DataFileLines& source) {
    QList<QByteArray> out;
    std::string_view l;
    while (source.next(l))
        out << QByteArray(l.data(), qsizetype(l.size()));
    return out;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Lines of every length from 0 up, so that block ends fall everywhere in a line and
// between the CR and the LF of its end.
QByteArray ManyLines(const char* end, int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(i % 997, char('a' + i % 26)) + end;
    return out;
}
} // namespace

class TestDataFileLines : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void sameLinesAsInMemory_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one line without end") << QByteArray("1/Employee");
        QTest::newRow("CR LF across blocks") << ManyLines("\r\n", 5000);
        QTest::newRow("LF across blocks") << ManyLines("\n", 5000);
        QTest::newRow("last line without end") << ManyLines("\r\n", 3000) + "tail";
        QTest::newRow("line longer than a block") << "a\r\n" + QByteArray(3 << 20, 'x') + "\r\nb\r\n";
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n\n\r\n");
    }
    void sameLinesAsInMemory() {
        QFETCH(QByteArray, bytes);
        const QString path = dir.filePath("lines.cd5");
        QVERIFY(Write(path, bytes));
        FileLines file(path);
        QVERIFY(file.opened());
        MemoryLines memory(std::string_view(bytes.constData(), size_t(bytes.size())));
        QCOMPARE(Lines(file), Lines(memory));
        QVERIFY(file.errorString().isEmpty());
    }

    // A folder larger than the writer's buffer is saved byte for byte as formatted whole,
    // and reads back the same.
    void largeFolderSavesAsFormatted() {
        Folder f;
        f.sName = "Large";
        f.sGroupBy = "Employee";
        MeasurementGroup g;
        g.iMode = ModeHAV;
        g.sName = "Operator, A";
        for (int i = 0; i < 12; ++i) {
            Measurement m;
            m.sNote = QString("note %1").arg(i);
            m.dX = 0.25 * i;
            m.aHistory.resize(4000 + i * 37);
            for (qsizetype k = 0; k < m.aHistory.size(); ++k)
                for (float& v : m.aHistory[k].sng)
                    v = float(k % 1000) * 0.0123f - 3.0f;
            AppendMeasurement(g, m);
        }
        AppendGroup(f, g);
        const QString path = dir.filePath("large.cd5");
        QString error;
        QVERIFY2(SaveFolderToFile(f, path, error), qPrintable(error));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY(bytes.size() > (2 << 20));
        QVERIFY(bytes == FormatDataFile(f, false));
        DataFileContents back;
        QVERIFY2(LoadDataFile(path, back, error), qPrintable(error));
        QCOMPARE(back.folders.size(), size_t(1));
        QVERIFY(FormatDataFile(back.folders.front(), false) == bytes);
    }

    // A file that ends inside a block of values is a read error, with the line it ends on.
    void fileCutShortFails() {
        Folder f;
        f.sName = "Cut";
        MeasurementGroup g;
        g.iMode = ModeHAV;
        Measurement m;
        m.aHistory.resize(30000);
        AppendMeasurement(g, m);
        AppendGroup(f, g);
        const QByteArray whole = FormatDataFile(f, false);
        const QString path = dir.filePath("cut.cd5");
        QVERIFY(Write(path, whole.left(whole.size() * 2 / 3)));
        DataFileContents back;
        QString error;
        QVERIFY(!LoadDataFile(path, back, error));
        QVERIFY(back.folders.empty());
        QVERIFY2(error.contains("cut.cd5"), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestDataFileLines)
#include "tst_data_file_lines.moc"
