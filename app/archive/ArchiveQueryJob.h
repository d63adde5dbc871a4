#pragma once
// Reading the archive off the UI thread: the work runs on a worker thread over its own
// connection (Qt SQL connections belong to one thread) and writes its results into what
// it captured; finished() arrives on the job's own thread, after which the owner reads
// them. A page that asks again while a job runs starts another and ignores the older one.

#include <QObject>
#include <QString>
#include <functional>

class Archive;
class QThread;

class ArchiveQueryJob : public QObject {
    Q_OBJECT
public:
    using Work = std::function<bool(Archive& archive, QString& error)>;

    ArchiveQueryJob(const QString& archive, Work work, QObject* parent = nullptr);
    // Waits for a running worker, at most kArchiveExitWaitMs for a PostgreSQL server that
    // does not answer (its connection is then cut).
    ~ArchiveQueryJob() override;

    void start();
    bool isRunning() const;
    // After finished: whether the archive opened and the work succeeded, else why not.
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

signals:
    void finished();

private:
    QString m_archive;
    Work m_work;
    QThread* m_thread = nullptr;
    bool m_ok = false; // written by the worker, read after finished
    QString m_error;
};

// One page's queries: each run supersedes the one before; a superseded job still runs to
// its end (its connection is its own) but its result is dropped.
class ArchiveQueries : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    using Done = std::function<void(bool ok, const QString& error)>;

    void run(const QString& archive, ArchiveQueryJob::Work work, Done done);
    // Drops the result of the run going on (its done() is not called): what it read no
    // longer fits what the page shows.
    void cancel() { m_latest = nullptr; }
    bool busy() const { return m_latest != nullptr; }

signals:
    // After the latest run's done() has been called.
    void settled();

private:
    ArchiveQueryJob* m_latest = nullptr;
};
