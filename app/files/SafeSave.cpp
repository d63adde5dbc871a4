#include "files/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// After the rename, the folder entry itself must reach the disk, or a power cut could
// bring back the old name pointing at nothing.
void SyncFolder(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file a rename is about to replace, held open: the rename then only moves a name, and
// the old content's blocks are freed when this is released. Freeing a large file's blocks
// takes a good part of a second, which the save need not wait for.
class OldContent {
public:
    explicit OldContent(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    OldContent(const OldContent&) = delete;
    OldContent& operator=(const OldContent&) = delete;
    ~OldContent() {
        if (fd_ < 0)
            return;
        try {
            std::thread([fd = fd_] { ::close(fd); }).detach();
        } catch (...) {
            ::close(fd_); // no thread to be had: free it here, as a rename would have
        }
    }

private:
    int fd_;
};

QString CannotWrite(const QString& path, const QString& why) {
    return QStringLiteral("Cannot write %1: %2").arg(path, why);
}

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A new empty file next to path, made with the permissions a new file gets here (the
// umask applies) or those of the file it will replace.
QByteArray CreateTempFile(const QString& path, QString& error) {
    const QFileInfo target(path);
    const QString stem =
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name =
            QFile::encodeName(stem + QString::number(QRandomGenerator::global()->generate(), 36));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = CannotWrite(path, SystemError());
            return {};
        }
        struct stat old {};
        if (::stat(QFile::encodeName(path).constData(), &old) == 0)
            ::fchmod(fd, old.st_mode & 07777);
        ::close(fd);
        return name;
    }
    error = CannotWrite(path, QStringLiteral("no temporary file name is free"));
    return {};
}
} // namespace

QString UnsafeSaveTarget(const QString& path) {
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("Cannot write %1: it is not a regular file").arg(path);
}

bool SaveFileSafely(const QString& path, const QByteArray& bytes, QString& error) {
    return SaveFileSafely(
        path, [&bytes](QIODevice& out, QString&) { return out.write(bytes) == bytes.size(); }, error);
}

bool SaveFileSafely(const QString& path, const std::function<bool(QIODevice& file)>& write, QString& error) {
    return SaveFileSafely(path, [&write](QIODevice& out, QString&) { return write(out); }, error);
}

bool SaveFileSafely(const QString& path, const std::function<bool(QIODevice& out, QString& error)>& write,
                    QString& error) {
    if (path.isEmpty()) {
        error = QStringLiteral("No file name given");
        return false;
    }
    error = UnsafeSaveTarget(path);
    if (!error.isEmpty())
        return false;
    // QSaveFile writes to a temporary file next to the target and renames it on commit;
    // without the direct-write fallback it never writes into the target itself.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        error = CannotWrite(path, file.errorString());
        return false;
    }
    QString why;
    if (!write(file, why) || !file.flush()) {
        error = why.isEmpty() ? CannotWrite(path, file.errorString()) : why;
        file.cancelWriting();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        error = CannotWrite(path, QStringLiteral("the data could not be flushed to disk"));
        file.cancelWriting();
        return false;
    }
    const OldContent old(path);
    if (!file.commit()) {
        error = CannotWrite(path, file.errorString());
        return false;
    }
    SyncFolder(path);
    return true;
}

bool SaveFileSafelyByName(const QString& path,
                          const std::function<bool(const QString& tempPath, QString& error)>& write,
                          QString& error) {
    if (path.isEmpty()) {
        error = QStringLiteral("No file name given");
        return false;
    }
    error = UnsafeSaveTarget(path);
    if (!error.isEmpty())
        return false;
    const QByteArray temp = CreateTempFile(path, error);
    if (temp.isEmpty())
        return false;
    auto fail = [&temp](QString& e, const QString& why) {
        ::unlink(temp.constData());
        e = why;
        return false;
    };
    QString why;
    if (!write(QFile::decodeName(temp), why))
        return fail(error, why.isEmpty() ? CannotWrite(path, QStringLiteral("the writer failed")) : why);
    const int fd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        return fail(error, CannotWrite(path, QStringLiteral("the data could not be flushed to disk")));
    const OldContent old(path);
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
        return fail(error, CannotWrite(path, SystemError()));
    SyncFolder(path);
    return true;
}
