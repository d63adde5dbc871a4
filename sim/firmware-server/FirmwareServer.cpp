/*
 * Answers HTTP requests for a version document and a firmware file on the loopback interface,
 * changing the answers according to the configured faults. A connection goes from start() to
 * Accept, which gathers the request head, then to Serve, which picks status and body, and to
 * Respond, which writes the reply and closes the line. Serve records a request before replying, so
 * a client that has its answer finds the request in requests(). A mutex guards that list because
 * it may be read from another thread. start() must run on the thread the server object lives on,
 * which FirmwareServerThread arranges.
 */
#include "FirmwareServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tremora::sim {

namespace {
// Parsing and listing both read this table, so a new enumerator needs a row here to be reachable
// by name.
const QList<std::pair<const char*, ServerFault>>& FaultTable() {
    static const QList<std::pair<const char*, ServerFault>> table = {
        {"document-404", ServerFault::DocumentNotFound},  {"no-model", ServerFault::DocumentWithoutModel},
        {"firmware-404", ServerFault::FirmwareNotFound},  {"cut-short", ServerFault::CutShort},
        {"no-length", ServerFault::NoLength},             {"slow", ServerFault::Slow},
        {"silent", ServerFault::Silent},                  {"silent-firmware", ServerFault::SilentFirmware},
        {"ignore-range", ServerFault::IgnoreRange},       {"slow-document", ServerFault::SlowDocument},
        {"partial-range", ServerFault::PartialRange},
    };
    return table;
}
constexpr int kPaceTickMs = 20;
// Limit for a head that has not shown its blank line yet; a complete one is served even when
// larger.
constexpr int kMaxHead = 16384;
} // namespace

bool ParseServerFault(const QString& name, ServerFault& fault) {
    for (const auto& [text, f] : FaultTable())
        if (name == QLatin1String(text)) {
            fault = f;
            return true;
        }
    return false;
}

QStringList ServerFaultNames() {
    QStringList names;
    for (const auto& row : FaultTable())
        names << QString::fromLatin1(row.first);
    return names;
}

FirmwareServer::FirmwareServer(FirmwareServerConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)) {}

FirmwareServer::~FirmwareServer() = default;

bool FirmwareServer::start() {
    const bool tls = !config_.certificateFile.isEmpty() && !config_.keyFile.isEmpty();
    if (tls) {
        QFile certFile(config_.certificateFile), keyFile(config_.keyFile);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("cannot read the certificate or key file");
            return false;
        }
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
        ssl.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        // The certificate and key constructors report a parse failure as null objects, so it has
        // to be caught here, before listening.
        if (ssl.localCertificate().isNull() || ssl.privateKey().isNull()) {
            error_ = QStringLiteral("the certificate or key is not PEM");
            return false;
        }
        auto* s = new QSslServer(this);
        s->setSslConfiguration(ssl);
        server_ = s;
    } else {
        server_ = new QTcpServer(this);
    }
    // One signal may stand for several queued connections, so the queue is drained until it
    // returns null. For https a socket joins the queue after its TLS handshake.
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection())
            Accept(socket);
    });
    if (!server_->listen(QHostAddress::LocalHost, config_.port)) {
        error_ = server_->errorString();
        return false;
    }
    return true;
}

// Takes the port from the listening server, so with port 0 configured the real number is known
// once start() has succeeded. Before start() the result has the http scheme and no port.
QUrl FirmwareServer::baseUrl() const {
    QUrl url;
    url.setScheme(qobject_cast<QSslServer*>(server_) ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    if (server_)
        url.setPort(server_->serverPort());
    return url;
}

QList<ServedRequest> FirmwareServer::requests() const {
    QMutexLocker lock(&mutex_);
    return requests_;
}

void FirmwareServer::Record(const ServedRequest& r) {
    QMutexLocker lock(&mutex_);
    requests_ << r;
}

void FirmwareServer::Accept(QTcpSocket* socket) {
    // Qt makes the socket a child of the server; without this, closed connections would stay in
    // memory until the server goes.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto head = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
        if (head->endsWith("\r\n\r\n"))
            return; // one request per connection; anything after it is ignored
        *head += socket->readAll();
        const qsizetype end = head->indexOf("\r\n\r\n");
        if (end >= 0) {
            // Cutting right after the blank line makes the endsWith test above true on later
            // reads, so Serve runs once per connection.
            head->truncate(end + 4);
            Serve(socket, *head);
        } else if (head->size() > kMaxHead) {
            socket->abort();
        }
    });
}

QByteArray FirmwareServer::Document() const {
    const QString location =
        config_.location.isEmpty() ? baseUrl().toString() + QLatin1String(kFirmwarePath) : config_.location;
    if (config_.faults.contains(ServerFault::DocumentWithoutModel))
        return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<firmware>\n"
                                 "  <product><version>") +
               config_.version.toUtf8() + QByteArrayLiteral("</version></product>\n</firmware>\n");
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<firmware>\n  <model>\n    <version>") +
           config_.version.toHtmlEscaped().toUtf8() + QByteArrayLiteral("</version>\n    <location>") +
           location.toHtmlEscaped().toUtf8() + QByteArrayLiteral("</location>\n  </model>\n</firmware>\n");
}

// A file below the folder; "{server}" in the version document becomes this server's address.
bool FirmwareServer::FromFolder(const QByteArray& path, QByteArray& body) const {
    // Percent-decoding comes before cleaning, so an encoded ".." is resolved like a plain one.
    const QString clean = QDir::cleanPath(QString::fromUtf8(QByteArray::fromPercentEncoding(path)));
    if (!clean.startsWith(QLatin1Char('/')) || clean.contains(QLatin1String("/../")) || clean.endsWith(QLatin1String("/..")))
        return false;
    // The leading slash is dropped because QDir::filePath returns an absolute path unchanged,
    // ignoring the folder.
    QFile f(QDir(config_.folder).filePath(clean.mid(1)));
    if (!QFileInfo(f).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    body = f.readAll();
    if (path == kDocumentPath)
        body.replace("{server}", baseUrl().toString().toUtf8());
    return true;
}

void FirmwareServer::Serve(QTcpSocket* socket, const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    // value() yields an empty item where the line has too few words, so a malformed request line
    // gets an error status instead of an out-of-range access.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    ServedRequest r;
    r.path = requestLine.value(1);
    const qsizetype query = r.path.indexOf('?');
    if (query >= 0)
        r.path.truncate(query);
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("range:"))
            r.range = line.mid(6).trimmed();

    const auto& faults = config_.faults;
    const bool isDocument = r.path == kDocumentPath;
    // Every path but the document's counts as firmware here, so the firmware faults also act on
    // unknown paths.
    const bool isFirmware = !isDocument;
    if (faults.contains(ServerFault::Silent) || (isFirmware && faults.contains(ServerFault::SilentFirmware))) {
        Record(r);
        return; // the connection stays open, unanswered
    }
    if (requestLine.value(0) != "GET") {
        r.status = 405;
        Record(r);
        return Respond(socket, 405, "Method Not Allowed", "text/plain", "GET only\n");
    }

    QByteArray body;
    bool found = false;
    if (isDocument && !faults.contains(ServerFault::DocumentNotFound)) {
        found = config_.folder.isEmpty() ? (body = Document(), true) : FromFolder(r.path, body);
        // The file must still exist in the folder; a missing one stays a 404 even with this fault.
        if (found && !config_.folder.isEmpty() && faults.contains(ServerFault::DocumentWithoutModel))
            body = Document();
    } else if (isFirmware && !faults.contains(ServerFault::FirmwareNotFound)) {
        if (!config_.folder.isEmpty())
            found = FromFolder(r.path, body);
        else if (r.path == kFirmwarePath)
            found = (body = config_.firmware, true);
    }
    if (!found) {
        r.status = 404;
        Record(r);
        return Respond(socket, 404, "Not Found", "text/html", "<html><body>404 Not Found</body></html>\n");
    }
    if (isDocument) {
        r.status = 200;
        Record(r);
        return Respond(socket, 200, "OK", "text/xml", body);
    }

    // The firmware: honour "bytes=N-" or "bytes=N-M" unless told to ignore Range.
    int status = 200;
    QByteArray extra;
    // Suffix forms such as "bytes=-500" and lists of ranges do not match and get the whole file
    // with 200.
    static const QRegularExpression range(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const auto m = range.match(QString::fromLatin1(r.range));
    if (m.hasMatch() && !faults.contains(ServerFault::IgnoreRange)) {
        const qint64 total = body.size();
        // PartialRange moves the start to the middle whatever was asked, while the end still
        // follows the request: of 1000 bytes, "bytes=0-" gives 500-999.
        const qint64 first = faults.contains(ServerFault::PartialRange) ? total / 2 : m.captured(1).toLongLong();
        // The end is inclusive and clamped to the file: of 1000 bytes, "bytes=900-2000" becomes
        // 900-999, which is 999 - 900 + 1 = 100 bytes.
        const qint64 last = m.captured(2).isEmpty() ? total - 1 : qMin(m.captured(2).toLongLong(), total - 1);
        // An empty file lands here too, since first 0 is not below total 0.
        if (first >= total || last < first) {
            r.status = 416;
            Record(r);
            return Respond(socket, 416, "Range Not Satisfiable", "text/plain", {},
                           "Content-Range: bytes */" + QByteArray::number(total) + "\r\n");
        }
        status = 206;
        extra = "Content-Range: bytes " + QByteArray::number(first) + "-" + QByteArray::number(last) + "/" +
                QByteArray::number(total) + "\r\n";
        body = body.mid(first, last - first + 1);
    }
    r.status = status;
    Record(r);
    Respond(socket, status, status == 206 ? "Partial Content" : "OK", "application/octet-stream", body, extra,
            !faults.contains(ServerFault::NoLength));
}

// The content type decides which faults apply: error replies carry neither the firmware's type nor
// text/xml, so they are not cut or paced.
void FirmwareServer::Respond(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& type,
                             const QByteArray& body, const QByteArray& extraHeaders, bool withLength) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Type: " + type +
                      "\r\nConnection: close\r\n" + extraHeaders;
    if (withLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);

    const bool firmware = type == "application/octet-stream";
    QByteArray send = body;
    const bool cut = firmware && config_.faults.contains(ServerFault::CutShort);
    // Shrinks just the bytes sent; Content-Length was taken from the untouched body above, so 1000
    // announced bytes end after 500.
    if (cut)
        send.truncate(body.size() / 2);
    const bool paced = firmware ? config_.faults.contains(ServerFault::Slow)
                                : type == "text/xml" && config_.faults.contains(ServerFault::SlowDocument);
    // At 16384 bytes per second a 20 ms tick sends 327 bytes. A rate below 50 would round to 0 and
    // never finish, hence the floor of 1.
    if (paced) {
        // Paced in small pieces; the line closes after the last one (or at the cut).
        const int piece = qMax(1, config_.paceBytesPerSecond * kPaceTickMs / 1000);
        // The timer is a child of the socket, so when a client hangs up, the pacing ends with the
        // socket's deletion.
        auto* timer = new QTimer(socket);
        auto offset = std::make_shared<qsizetype>(0);
        QPointer<QTcpSocket> guard(socket);
        connect(timer, &QTimer::timeout, socket, [guard, timer, send, piece, offset] {
            if (!guard)
                return;
            if (*offset >= send.size()) {
                timer->stop();
                guard->disconnectFromHost();
                return;
            }
            guard->write(send.mid(*offset, piece));
            *offset += piece;
        });
        timer->start(kPaceTickMs);
        return;
    }
    socket->write(send);
    // disconnectFromHost() first lets the pending bytes go out; abort() would drop them.
    socket->disconnectFromHost();
}

// The order matters. The server has no parent, so it can move to the thread, and it moves before
// start() creates the listening socket, which must belong to the same thread. The thread has to
// run before the blocking call, which waits for its event loop to execute start() and then fills
// ok_, so the result is ready when the constructor returns.
FirmwareServerThread::FirmwareServerThread(FirmwareServerConfig config)
    : server_(new FirmwareServer(std::move(config))) {
    server_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, server_, &QObject::deleteLater);
    thread_.start();
    QMetaObject::invokeMethod(server_, &FirmwareServer::start, Qt::BlockingQueuedConnection, &ok_);
}

FirmwareServerThread::~FirmwareServerThread() {
    // The server is deleted on its own thread once the loop ends; keep it alive until then.
    thread_.quit();
    thread_.wait();
}

} // namespace tremora::sim
