#pragma once
// Http over QNetworkAccessManager: http and https (TLS through Qt's network module), with
// a limit on how long a transfer may go without receiving anything.

#include "firmware/Http.h"

#include <QNetworkAccessManager>

class QtHttp : public Http {
public:
    explicit QtHttp(int idleTimeoutMs = 30000);
    std::unique_ptr<HttpReply> get(const QUrl& url, const Headers& headers = {}) override;
    void setIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
    int idleTimeout() const { return idleTimeoutMs_; }

private:
    QNetworkAccessManager manager_;
    int idleTimeoutMs_;
};
