// Pictures named by data files and settings: only inside the image folder, only regular
// files, read without blocking (a FIFO in a picture's place must not freeze a report).
#include "core/PictureFile.h"
#include "print/PrintManager.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Checks how picture names become paths and which files are then read. The name tests only compare
// strings, while the read tests use a temporary folder that initTestCase() fills once with a real
// picture, a directory and a FIFO, all named like PNG files. Test rows give bare names and path()
// places them in that folder. PictureSource is tested directly, and PictureFromFile() is then held
// to the same treatment of the FIFO.
class TestPictureFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(path("saw.png")));
        QVERIFY(QDir(dir.path()).mkdir("folder.png"));
        // mkfifo() takes a byte string, so the path is encoded the way Qt encodes file names. It
        // returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.png")).constData(), 0600), 0);
    }

    void namesStayInTheFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("plain") << "saw.png" << "/pics/saw.png";
        QTest::newRow("below") << "tools/saw.png" << "/pics/tools/saw.png";
        // Only a path component that is exactly ".." climbs; two dots inside a name are harmless.
        QTest::newRow("dots in a name") << "saw..png" << "/pics/saw..png";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("climbs out") << "../etc/passwd" << "";
        // One step down and two up ends above the folder, even though the name starts inside it.
        QTest::newRow("climbs out later") << "tools/../../x.png" << "";
        // Backslashes count as separators too, although they are ordinary characters in Unix file
        // names.
        QTest::newRow("backslashes climb out") << "..\\x.png" << "";
        QTest::newRow("absolute") << "/etc/passwd" << "";
        QTest::newRow("drive letter") << "C:\\x.png" << "";
    }
    void namesStayInTheFolder() {
        QFETCH(QString, name);
        QTEST(PicturePathInFolder("/pics/", name), "resolved");
    }

    void onlyRegularFilesAreRead_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QString>("error");
        QTest::newRow("picture") << "saw.png" << kMaxPictureBytes << "";
        QTest::newRow("FIFO") << "fifo.png" << kMaxPictureBytes << "it is not a regular file";
        QTest::newRow("folder") << "folder.png" << kMaxPictureBytes << "it is not a regular file";
        // The same picture that loads under the normal cap fails here, so the limit alone decides.
        QTest::newRow("over the cap") << "saw.png" << qint64(10) << "it is larger than 10 bytes";
        QTest::newRow("missing") << "none.png" << kMaxPictureBytes << "No such file or directory";
    }
    void onlyRegularFilesAreRead() {
        QFETCH(QString, name);
        QFETCH(qint64, cap);
        QFETCH(QString, error);
        PictureSource source(path(name), cap);
        const QImage image = source.read();
        // A null image and an error text must go together: a failed read has to explain itself,
        // and a good one must return a picture.
        QCOMPARE(image.isNull(), !error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(source.error(), error);
        else
            QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
    }

    // The printed report's pictures (the logo, a measurement's picture) go the same way.
    void reportPictureFromFifoIsMissing() {
        QVERIFY(PictureFromFile(path("fifo.png")).isNull());
        QVERIFY(!PictureFromFile(path("saw.png")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picture_file.moc"
