#pragma once
// A firmware server on the loopback address: the version document at
// /Vibration/Quivra/version.xml and the firmware file at /firmware/firmware_update.elf,
// from given values or from a folder, over http or (with a certificate) https. Faults
// stand in for the ways a real server and network fail.
//
// Tests start it on its own thread (FirmwareServerThread) so that a caller blocking its
// own thread, or another process, can still be served.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace tremora::sim {

enum class ServerFault {
    DocumentNotFound,     // 404 for the version document
    DocumentWithoutModel, // a well-formed document with no model element
    FirmwareNotFound,     // 404 for the firmware file
    CutShort,             // the firmware body stops halfway; Content-Length says the whole
    NoLength,             // the firmware comes without Content-Length (ends when the line closes)
    Slow,                 // the firmware body is paced (paceBytesPerSecond)
    Silent,               // no request is ever answered
    SilentFirmware,       // the document is served, the firmware request never answered
    IgnoreRange,          // "Range" is ignored: 200 with the whole body instead of 206
    SlowDocument,         // the version document is paced too (paceBytesPerSecond)
    PartialRange,         // 206 with only the second half of the file, as its Content-Range says
};

// Fault names as the command line takes them ("cut-short", ...).
bool ParseServerFault(const QString& name, ServerFault& fault);
QStringList ServerFaultNames();

struct FirmwareServerConfig {
    QString version = QStringLiteral("120"); // the document's newest version
    QByteArray firmware;                     // the firmware file's bytes
    QString location;                        // the document's location; empty: this server's file
    QString folder;                          // serve files from here instead (see README)
    QSet<ServerFault> faults;
    int paceBytesPerSecond = 16384;
    QString certificateFile, keyFile;        // both set: https
    quint16 port = 0;                        // 0: any free port
};

struct ServedRequest {
    QByteArray path;
    QByteArray range; // the Range header, empty when none
    int status = 0;   // 0 when not answered
};

class FirmwareServer : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDocumentPath = "/Vibration/Quivra/version.xml";
    static constexpr const char* kFirmwarePath = "/firmware/firmware_update.elf";

    explicit FirmwareServer(FirmwareServerConfig config, QObject* parent = nullptr);
    ~FirmwareServer() override;

    // Listens on 127.0.0.1; false with a reason when it cannot.
    Q_INVOKABLE bool start();
    QString error() const { return error_; }
    // "http://127.0.0.1:PORT" (or https).
    QUrl baseUrl() const;
    QList<ServedRequest> requests() const;

private:
    void Accept(QTcpSocket* socket);
    void Serve(QTcpSocket* socket, const QByteArray& head);
    void Respond(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& type,
                 const QByteArray& body, const QByteArray& extraHeaders = {}, bool withLength = true);
    QByteArray Document() const;
    bool FromFolder(const QByteArray& path, QByteArray& body) const;
    void Record(const ServedRequest& r);

    FirmwareServerConfig config_;
    QTcpServer* server_ = nullptr;
    QString error_;
    mutable QMutex mutex_;
    QList<ServedRequest> requests_;
};

// A FirmwareServer running on a thread of its own for as long as this object lives.
class FirmwareServerThread {
public:
    explicit FirmwareServerThread(FirmwareServerConfig config);
    ~FirmwareServerThread();
    bool ok() const { return ok_; }
    QString error() const { return server_->error(); }
    QUrl baseUrl() const { return server_->baseUrl(); }
    QList<ServedRequest> requests() const { return server_->requests(); }

private:
    QThread thread_;
    FirmwareServer* server_;
    bool ok_ = false;
};

} // namespace tremora::sim
