#pragma once
// The changes of the logs the archive records (archive_changes, written by its triggers)
// for the figures it keeps: each kind of figure (the days, the tool sums) takes the changes
// it has not taken yet and brings only what they touch up to date; a change both have taken
// is dropped. Used inside the write transaction that stores the figures.

#include "archive/ArchiveToolSums.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

enum class ChangeTaker { Days, Tools };

// Beyond this many changes not yet taken, computing the figures in full is the quicker way.
constexpr qint64 kMostChangesTaken = 20000;

struct ArchiveFiguresState {
    qint64 revision = 0;       // of the logs
    qint64 toolsRevision = -1; // the tool sums were computed at; -1: never
    qint64 changesSince = 0;   // every change from this revision on is recorded
};
bool ReadFiguresState(const QSqlDatabase& db, ArchiveFiguresState& s, QString& error);
bool WriteToolsRevision(const QSqlDatabase& db, qint64 revision, QString& error);

// How many changes the taker has not taken.
bool CountChanges(const QSqlDatabase& db, ChangeTaker taker, qint64& count, QString& error);

// One change: the log as it was (sign -1) or as it is now (+1).
struct ArchiveChange {
    int sign = 1;
    QString employee;
    ArchiveToolRow row; // mode, tool, location, inclusion, axes, date
};
// Takes the changes not taken yet, calling each on every one.
bool TakeChanges(const QSqlDatabase& db, ChangeTaker taker,
                 const std::function<void(const ArchiveChange&)>& each, QString& error);
// Marks every change taken (the figures were computed in full), and drops those both took.
bool TakeAllChanges(const QSqlDatabase& db, ChangeTaker taker, QString& error);
bool DropTakenChanges(const QSqlDatabase& db, QString& error);
