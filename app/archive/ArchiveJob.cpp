/*
 * Runs archive additions on a worker thread. The constructor counts the logs, start() launches
 * run(), and run() adds the items one by one, collecting errors instead of stopping at a failed
 * item. While it runs, only the atomic progress and cancel flag are shared with other threads.
 */
#include "archive/ArchiveJob.h"

#include "archive/Archive.h"

#include <QThread>

namespace {
std::function<ArchiveJobFollowUp()>& FollowUpMaker() {
    static std::function<ArchiveJobFollowUp()> make;
    return make;
}
} // namespace

void SetArchiveJobFollowUp(std::function<ArchiveJobFollowUp()> make) {
    FollowUpMaker() = std::move(make);
}

ArchiveJob::ArchiveJob(const QString& archive, std::vector<ArchiveJobItem> items, QObject* parent)
    : QObject(parent), m_archive(archive), m_items(std::move(items)) {
    if (FollowUpMaker())
        m_followUp = FollowUpMaker()();
    for (const ArchiveJobItem& item : m_items)
        for (const Folder& f : item.folders)
            for (const MeasurementGroup& g : f.aGroups)
                m_total += g.iMeasurementCount();
}

ArchiveJob::~ArchiveJob() {
    // run() uses this object's members, so the worker must end before they go. The flag is set
    // first, so that the worker stops once its current wait is cut short.
    if (m_thread) {
        m_cancel = true;
        if (m_thread->isRunning())
            CutArchiveWaits(kArchiveExitWaitMs);
        m_thread->wait();
        delete m_thread;
    }
}

bool ArchiveJob::isRunning() const {
    return m_thread && m_thread->isRunning();
}

void ArchiveJob::start() {
    // A job runs once: the thread object stays after finishing, so another start() does nothing.
    if (m_thread)
        return;
    m_thread = QThread::create([this] { run(); });
    // Queued to this object's thread: finished() is emitted where the job lives.
    connect(m_thread, &QThread::finished, this, &ArchiveJob::finished, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
}

void ArchiveJob::run() {
    Archive archive;
    QString error;
    if (!archive.open(m_archive, error)) {
        m_errors << error;
        return;
    }
    int before = 0;
    for (const ArchiveJobItem& item : m_items) {
        ArchiveProgress progress;
        progress.cancel = &m_cancel;
        // With items of 10 and 5 logs, the third log of the second item sets 13.
        progress.step = [this, before](int done, int) { m_done = before + done; };
        if (!archive.addFolders(item.source, item.folders, m_counts, error, progress))
            m_errors << QStringLiteral("%1: %2").arg(item.source, error);
        else if (!item.replaces.isEmpty() && !archive.forgetIfKnown(item.replaces, error))
            m_errors << QStringLiteral("%1: %2").arg(item.replaces, error);
        for (const Folder& f : item.folders)
            for (const MeasurementGroup& g : f.aGroups)
                before += g.iMeasurementCount();
        // A failed item also counts as done, which keeps the next item's progress in line with the
        // total.
        m_done = before;
        if (m_cancel)
            return;
    }
    // Whatever was added (logs may also have left a file): with nothing to do it only reads.
    if (m_followUp && !m_cancel && m_errors.size() < qsizetype(m_items.size()))
        m_followUp(archive);
}
