#pragma once
// Waiting for a started tremora-cli process and collecting what it left, for the
// command-line tests of this folder.
#include <QProcess>

struct CliResult {
    int code = -1; // -1: did not finish in time; -2: ended by a signal
    QByteArray out, err;
};

inline CliResult FinishCli(QProcess& p, int timeoutMs = 60000) {
    CliResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
