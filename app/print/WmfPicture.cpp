/*
 * Recognises metafiles by their first bytes and converts one by running an external program on it.
 * The conversion passes a chain of checks on the input file, the converter, its run and its
 * output; the first that fails ends the call through Failed, with an empty array and a reason. The
 * SVG is read into memory before the temporary folder that holds it is removed on return.
 */
#include "print/WmfPicture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

namespace {
constexpr qint64 kLargestMetafile = 16 * 1024 * 1024;
constexpr qint64 kLargestSvg = 64 * 1024 * 1024;
constexpr int kConvertMs = 10000;

// Reads a little-endian 16-bit value, so the bytes 09 00 give 9. The casts to uint8_t keep a byte
// of 0x80 or more from being sign-extended over the high half. Both at and at + 1 must lie inside
// b.
uint16_t Word(const QByteArray& b, int at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

QByteArray Failed(QString* reason, const QString& why) {
    if (reason)
        *reason = why;
    return {};
}
} // namespace

bool IsWindowsMetafile(const QByteArray& head) {
    if (head.size() >= 4 && std::memcmp(head.constData(), "\xD7\xCD\xC6\x9A", 4) == 0)
        return true; // placeable header
    // Plain header: type 1 (memory) or 2 (disk), 9 words long, version 1.0 or 3.0.
    return head.size() >= 6 && (Word(head, 0) == 1 || Word(head, 0) == 2) && Word(head, 2) == 9 &&
           (Word(head, 4) == 0x0100 || Word(head, 4) == 0x0300);
}

QByteArray WmfToSvg(const QString& path, QString* reason) {
    const QFileInfo info(path);
    if (!info.isFile())
        return Failed(reason, QStringLiteral("not a regular file"));
    if (info.size() > kLargestMetafile)
        return Failed(reason, QStringLiteral("the file is too large"));
    const QString converter = QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
    if (converter.isEmpty())
        return Failed(reason, QStringLiteral("the converter wmf2svg (package libwmf-bin) is not installed"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return Failed(reason, dir.errorString());
    const QString out = dir.filePath(QStringLiteral("picture.svg"));
    QProcess p;
    p.setWorkingDirectory(dir.path()); // whatever it writes besides the SVG stays in there
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(converter, {QStringLiteral("--inline"), QStringLiteral("-o"), out, info.absoluteFilePath()});
    if (!p.waitForStarted(kConvertMs))
        return Failed(reason, p.errorString());
    if (!p.waitForFinished(kConvertMs)) {
        p.kill();
        // kill() does not wait for the process to end; this short wait gives it time to go before
        // p and then dir are destroyed.
        p.waitForFinished(1000);
        return Failed(reason, QStringLiteral("the conversion took too long"));
    }
    // An exit code means something only after a normal exit, so a crash is tested first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return Failed(reason, QStringLiteral("the file could not be converted"));
    QFile svg(out);
    if (!svg.open(QIODevice::ReadOnly) || svg.size() > kLargestSvg)
        return Failed(reason, QStringLiteral("the converted picture could not be read"));
    return svg.readAll();
}
