#include "files/SafeSave.h"

#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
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
} // namespace

QString UnsafeSaveTarget(const QString& path) {
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("Cannot write %1: it is not a regular file").arg(path);
}

bool SaveFileSafely(const QString& path, const QByteArray& bytes, QString& error) {
    return SaveFileSafely(path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); }, error);
}

bool SaveFileSafely(const QString& path, const std::function<bool(QIODevice& file)>& write, QString& error) {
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
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    if (!write(file) || !file.flush()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        error = QStringLiteral("Cannot write %1: the data could not be flushed to disk").arg(path);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    SyncFolder(path);
    return true;
}
