/*
 * Reads a picture file completely into memory and decodes it from there, so decoding never touches
 * the file. PictureSource gets its bytes from ReadRegularFile, and its image reader works on a
 * buffer that points at those bytes. The bytes must therefore stay unchanged for as long as the
 * reader is in use.
 */
#include "core/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString PicturePathInFolder(const QString& folder, const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() > 1 && name[1] == QLatin1Char(':')))
        return {};
    // Data files written elsewhere may use either separator.
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (parts.contains(QStringLiteral("..")))
        return {};
    // Joins without adding a separator, so the folder must already end with one, as
    // ImageFolderPath returns it.
    return folder + name;
}

QByteArray ReadRegularFile(const QString& path, qint64 maxBytes, QString* why) {
    // The reason is written only on failure; a caller that tests it must pass in an empty text.
    auto fail = [&](const QString& text) {
        if (why)
            *why = text;
        return QByteArray();
    };
    // Non-blocking: opening a FIFO must not wait for a writer that never comes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st{};
    QByteArray bytes;
    QString problem;
    // Asks the open descriptor and not the path, so the checks apply to the very file that is
    // read.
    if (::fstat(fd, &st) != 0)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(st.st_mode))
        problem = QStringLiteral("it is not a regular file");
    else if (st.st_size > maxBytes)
        problem = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
    else {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            // An interrupted or not yet ready read is repeated; end of file leaves the loop.
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got); // a file that shrank meanwhile reads as what is there
    }
    ::close(fd);
    if (!problem.isEmpty())
        return fail(problem);
    return bytes;
}

PictureSource::PictureSource(const QString& path, qint64 maxBytes) {
    if (path.isEmpty()) {
        error_ = QStringLiteral("no file name");
        return;
    }
    bytes_ = ReadRegularFile(path, maxBytes, &error_);
    // Success is judged by the reason, not by the bytes, because an empty file gives no bytes and
    // no error.
    if (!error_.isEmpty())
        return;
    buffer_.setBuffer(&bytes_);
    buffer_.open(QIODevice::ReadOnly);
    reader_.setDevice(&buffer_);
    ok_ = true;
}

QImage PictureSource::read() { return ok_ ? reader_.read() : QImage(); }
