#pragma once
// Pictures named by data files and settings (a measurement's picture, the report logo) are
// read without ever blocking: only a regular file, of bounded size, read whole before it is
// decoded. A FIFO, a device or a folder reads as a missing picture.

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

// Far above any photograph a measurement carries, far below what would exhaust memory.
inline constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;

// The path of a measurement's picture inside the image folder; empty when the name is
// empty, absolute, or climbs out of the folder ("..").
QString PicturePathInFolder(const QString& folder, const QString& name);

// The bytes of a regular file of at most maxBytes; empty with why set otherwise. Opening
// never waits for a writer (a FIFO), and nothing but a regular file is read.
QByteArray ReadRegularFile(const QString& path, qint64 maxBytes, QString* why = nullptr);

// A picture file read into memory, with a reader over its bytes.
class PictureSource {
public:
    explicit PictureSource(const QString& path, qint64 maxBytes = kMaxPictureBytes);
    PictureSource(const PictureSource&) = delete;
    PictureSource& operator=(const PictureSource&) = delete;
    // False when the file could not be read; error() says why.
    bool ok() const { return ok_; }
    QString error() const { return ok_ ? reader_.errorString() : error_; }
    QImageReader& reader() { return reader_; }
    // Reads the picture (null when it cannot be read or decoded).
    QImage read();

private:
    QByteArray bytes_;
    QBuffer buffer_;
    QImageReader reader_;
    QString error_;
    bool ok_ = false;
};
