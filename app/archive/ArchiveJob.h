#pragma once
// Adding folders to the archive off the UI thread: the job copies the folders, opens its
// own connection on a worker thread (Qt SQL connections belong to one thread), adds each
// source in its own transaction, and reports progress counts that the window polls.
// Cancel rolls back the source being added; the ones before it stay.

#include "archive/ArchiveLog.h"
#include "model/Records.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

class QThread;

struct ArchiveJobItem {
    QString source; // a data file's path, or a download's name
    std::vector<Folder> folders;
    // A download's name this file now stands for (the download saved under a name): once
    // the file is added, the archive forgets the download, whose logs the file holds.
    QString replaces;
};

class Archive;
// What a job does on its worker thread after adding its sources (the program brings the
// stored days they touch up to date, StoredExposureDays.h); made on the window's thread as
// each job is made, so that it takes the preferences of that moment.
using ArchiveJobFollowUp = std::function<void(Archive&)>;
void SetArchiveJobFollowUp(std::function<ArchiveJobFollowUp()> make);

class ArchiveJob : public QObject {
    Q_OBJECT
public:
    ArchiveJob(const QString& archive, std::vector<ArchiveJobItem> items, QObject* parent = nullptr);
    // Cancels a running job and waits for its worker.
    ~ArchiveJob() override;

    void start();
    void cancel() { m_cancel = true; }
    bool isRunning() const;
    int done() const { return m_done; } // logs of all items
    int total() const { return m_total; }

    // After finished: what was added, and the messages of sources that failed.
    ArchiveAddCounts counts() const { return m_counts; }
    QStringList errors() const { return m_errors; }
    bool cancelled() const { return m_cancel; }

signals:
    void finished();

private:
    void run();

    QString m_archive;
    std::vector<ArchiveJobItem> m_items;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_done{0};
    int m_total = 0;
    ArchiveAddCounts m_counts; // written by the worker, read after finished
    QStringList m_errors;
    ArchiveJobFollowUp m_followUp;
};
