/*
 * Runs each archive query on a thread of its own and passes on the outcome of the newest run only.
 * ArchiveQueries creates a job per run, and the job deletes itself through the event loop once
 * finished() has been handled.
 */
#include "archive/ArchiveQueryJob.h"

#include "archive/Archive.h"

#include <QThread>

ArchiveQueryJob::ArchiveQueryJob(const QString& archive, Work work, QObject* parent)
    : QObject(parent), m_archive(archive), m_work(std::move(work)) {}

ArchiveQueryJob::~ArchiveQueryJob() {
    if (m_thread) {
        // The program is closing the page: a server that does not answer must not keep it.
        if (m_thread->isRunning())
            CutArchiveWaits(kArchiveExitWaitMs);
        m_thread->wait();
        delete m_thread;
    }
}

bool ArchiveQueryJob::isRunning() const {
    return m_thread && m_thread->isRunning();
}

void ArchiveQueryJob::start() {
    // A job runs once; a second start() does nothing.
    if (m_thread)
        return;
    m_thread = QThread::create([this] {
        Archive archive;
        m_ok = archive.open(m_archive, m_error, Archive::Access::MustExist) && m_work(archive, m_error);
    });
    // Queued to this object's thread: finished() is emitted where the job lives.
    connect(m_thread, &QThread::finished, this, &ArchiveQueryJob::finished, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
}

void ArchiveQueries::run(const QString& archive, ArchiveQueryJob::Work work, Done done) {
    auto* job = new ArchiveQueryJob(archive, std::move(work), this);
    m_latest = job;
    connect(job, &ArchiveQueryJob::finished, this, [this, job, done = std::move(done)] {
        if (job == m_latest) {
            // Cleared before done() so that done() may itself call run(); m_latest is then set
            // again, and settled() waits for that newer run.
            m_latest = nullptr;
            done(job->ok(), job->error());
            if (!m_latest)
                emit settled();
        }
        job->deleteLater();
    });
    job->start();
}
