#pragma once
// What the archive keeps about workers beyond their logs: the periods in which a worker
// is protected (young or pregnant), on whose days a criteria profile's protected-worker
// rule applies. The figures of the default criteria never depend on them.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Archive;

struct ProtectedPeriod {
    QString employee; // as the logs name the worker
    QDate from;
    std::optional<QDate> to; // unset: open-ended
    bool covers(const QDate& d) const { return d >= from && (!to || d <= *to); }
};

// Keeps a period (one of the same worker and start is replaced). False with a message.
bool SetProtectedPeriod(Archive& archive, const ProtectedPeriod& period, QString& error);
// Removes every period of the worker, under any spelling; *removed counts them.
bool ClearProtectedPeriods(Archive& archive, const QString& employee, int& removed, QString& error);
// The periods of a worker, under any spelling of the name (every worker's when employee is
// empty), by worker and start. An
// archive too old to hold them (and that could not be upgraded) has none.
bool ProtectedPeriods(Archive& archive, const QString& employee, QList<ProtectedPeriod>& out, QString& error);

// Whether a period of the list covers the worker's day; names match as workers do
// (NormalisedName), whatever the spelling the period was given under.
bool IsProtectedOn(const QList<ProtectedPeriod>& periods, const QString& employee, const QDate& day);

// "FROM" or "FROM:TO" (YYYY-MM-DD), as tremora-cli takes and prints a period.
QString ProtectedPeriodText(const ProtectedPeriod& p);
// Reads "FROM[:TO]"; false with a message for a bad date or an end before the start.
bool ParseProtectedPeriod(const QString& text, ProtectedPeriod& out, QString& error);
