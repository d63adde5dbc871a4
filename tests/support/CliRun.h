#pragma once
// Runs the built tremora-cli for the command-line tests: settings in a scratch folder, the C
// locale, and no display (the commands must work without one).
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CliRun {
    int code = -1; // -1: did not finish in time
    QByteArray out, err;
};

// prefix: a program with its arguments that runs tremora-cli (setpriv to run it as another user).
inline CliRun RunCli(const QString& configDir, const QStringList& args, int timeoutMs = 60000,
                     const QStringList& prefix = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configDir);
    env.insert("LC_ALL", "C");
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    if (prefix.isEmpty())
        p.start(QStringLiteral(TREMORA_CLI), args);
    else
        p.start(prefix.first(), prefix.mid(1) + QStringList{QStringLiteral(TREMORA_CLI)} + args);
    if (!p.waitForFinished(timeoutMs))
        return {};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}
