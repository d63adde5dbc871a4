// Blocks written on the writer's own thread must reach the file whole and in order, and a
// write that fails must stop everything after it and say so, so that a save gives up.
#include "files/BlockWriter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Block n of a run: its own length and bytes, so that a block lost, doubled or out of
// order shows in the result.
QByteArray Block(int n, int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((n * 131 + i * 7) & 0xff);
    return b;
}

// A device that takes limit bytes and then refuses, counting the writes it was asked for.
class FillingDevice : public QIODevice {
public:
    explicit FillingDevice(qint64 limit) : limit_(limit) { open(QIODevice::WriteOnly); }
    qint64 taken = 0;
    int refused = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        if (taken + size > limit_) {
            ++refused;
            return -1;
        }
        taken += size;
        return size;
    }

private:
    qint64 limit_;
};
} // namespace

class TestBlockWriter : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void blocksArriveWholeAndInOrder_data() {
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("size");
        QTest::newRow("nothing") << true << 0 << 0;
        QTest::newRow("one byte") << false << 1 << 1;
        QTest::newRow("more blocks than are queued") << false << 50 << 4099;
        QTest::newRow("empty blocks among others") << false << 9 << 0;
        // Enough to pass the points where written blocks are started on their way to disk.
        QTest::newRow("file, 24 MiB") << true << 24 << (1 << 20);
        QTest::newRow("file, odd sizes") << true << 300 << 65537;
    }
    void blocksArriveWholeAndInOrder() {
        QFETCH(bool, toFile);
        QFETCH(int, blocks);
        QFETCH(int, size);
        QByteArray expected;
        QBuffer buffer;
        QFile file(dir.filePath(QStringLiteral("blocks-%1").arg(QTest::currentDataTag())));
        QIODevice& out = toFile ? static_cast<QIODevice&>(file) : buffer;
        QVERIFY(out.open(QIODevice::WriteOnly));
        {
            BlockWriter writer(out);
            for (int n = 0; n < blocks; ++n) {
                // Empty blocks between others in the empty-block row.
                const QByteArray b = Block(n, size == 0 && n % 3 == 0 ? 17 : size);
                QVERIFY(writer.write(b.constData(), b.size()));
                expected += b;
            }
            QVERIFY(writer.finish());
        }
        out.close();
        QByteArray got = buffer.data();
        if (toFile) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            got = file.readAll();
        }
        QCOMPARE(got.size(), expected.size());
        QVERIFY(got == expected);
    }

    // A full disk: the failure is reported by a later write or by finish, and the device is
    // asked for nothing after the write it refused.
    void failedWriteStopsTheRest_data() {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("refuses the first") << 20 << qint64(0);
        QTest::newRow("refuses in the middle") << 20 << qint64(5 * 1000 + 10);
        QTest::newRow("refuses the last") << 20 << qint64(19 * 1000);
    }
    void failedWriteStopsTheRest() {
        QFETCH(int, blocks);
        QFETCH(qint64, limit);
        FillingDevice device(limit);
        BlockWriter writer(device);
        for (int n = 0; n < blocks; ++n) {
            const QByteArray b = Block(n, 1000);
            if (!writer.write(b.constData(), b.size()))
                break;
        }
        QVERIFY(!writer.finish());
        QVERIFY(!writer.write("x", 1));
        QCOMPARE(device.refused, 1);
        QCOMPARE(device.taken, limit / 1000 * 1000);
    }
};

QTEST_GUILESS_MAIN(TestBlockWriter)
#include "tst_block_writer.moc"
