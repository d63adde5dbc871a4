#pragma once
// An export as a long job for the program: the request for the current group, folder or
// every loaded folder, run on a thread of its own with a cancel flag and progress counts
// that the progress dialog only reads.

#include "export/SurveyExport.h"

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

enum class ExportScope { Group, Folder, AllFolders };

// Copies of what the scope covers in the folder table; nullopt when the selection holds
// no such group or folder.
std::optional<SurveyExportRequest> ExportRequestFor(ExportScope scope, bool histories);

// Where an export goes for the name the user chose: a ".csv" name for an export that is
// more than one table becomes a folder of that name without ".csv"; a name without an
// extension gets ".xlsx".
QString ExportTargetFor(const QString& chosen, bool oneCsvTable);

class ExportJob {
public:
    // chosen: the name the user chose; out() is where the export goes (ExportTargetFor).
    ExportJob(SurveyExportRequest request, const QString& chosen);
    ~ExportJob(); // cancels and waits for the thread
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    void start();
    void cancel() { cancel_ = true; }
    bool finished() const { return finished_; }
    void wait();

    int64_t rowsDone() const { return done_; }
    int64_t totalRows() const { return total_; }
    int tableCount() const { return static_cast<int>(export_.tables().size()); }
    // After finished(): the outcome.
    bool ok() const { return ok_; }
    bool cancelled() const { return cancel_ && !ok_; }
    const QString& error() const { return error_; }
    const QString& out() const { return out_; }

private:
    SurveyExport export_;
    QString out_;
    int64_t total_ = 0;
    std::atomic<int64_t> done_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    bool ok_ = false;
    QString error_;
    std::thread thread_;
};
