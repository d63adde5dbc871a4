#pragma once
// What the firmware update needs of the web: a GET with request headers whose body is read
// in pieces as it arrives. The program uses QtHttp; tests may stand in.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

class HttpReply : public QObject {
    Q_OBJECT
public:
    // HTTP status, 0 until the headers arrived (or when none ever did).
    virtual int statusCode() const = 0;
    virtual QString statusText() const = 0;
    // The response's Content-Length, when it carried a usable one.
    virtual std::optional<qint64> contentLength() const = 0;
    // A response header's value; empty when it is missing.
    virtual QByteArray header(const QByteArray& name) const = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual bool isFinished() const = 0;
    // Why the transfer failed (connection refused or lost, no answer in time, TLS); empty
    // when it did not. An HTTP error status alone is not a failure here.
    virtual QString errorText() const = 0;
    // Stops the transfer; finished() follows.
    virtual void abort() = 0;

signals:
    void readyRead();
    void finished();
};

class Http {
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    virtual ~Http() = default;
    virtual std::unique_ptr<HttpReply> get(const QUrl& url, const Headers& headers = {}) = 0;
};
