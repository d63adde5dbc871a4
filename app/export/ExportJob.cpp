/*
 * Collects what an export covers and runs it on a worker thread. ExportRequestFor copies the
 * folders out of the workspace, and the job then works on those copies alone. The owner polls the
 * atomic counters and flags, and reads the outcome once the job has finished.
 */
#include "export/ExportJob.h"

#include "model/FolderTable.h"

#include <QFileInfo>

std::optional<SurveyExportRequest> ExportRequestFor(ExportScope scope, bool histories) {
    SurveyExportRequest r;
    r.histories = histories;
    switch (scope) {
    case ExportScope::Group: {
        const Folder* f = CurrentFolder();
        if (!f || !CurrentGroup())
            return std::nullopt;
        r.folders.push_back(*f);
        r.group = gWorkspace.gCurGroup;
        break;
    }
    case ExportScope::Folder:
        if (!CurrentFolder())
            return std::nullopt;
        r.folders.push_back(*CurrentFolder());
        break;
    case ExportScope::AllFolders:
        if (gWorkspace.gFolders.empty())
            return std::nullopt;
        for (const Folder& f : gWorkspace.gFolders)
            r.folders.push_back(f);
        break;
    }
    return r;
}

QString ExportTargetFor(const QString& chosen, bool oneCsvTable) {
    const ExportFormat format = ExportFormatOf(chosen);
    // Cuts the four characters of ".csv": "site.csv" becomes the folder "site".
    if (format == ExportFormat::Csv && !oneCsvTable)
        return chosen.left(chosen.size() - 4);
    // A name without an extension that is already a folder stays one and receives CSV files.
    if (format == ExportFormat::CsvFolder && QFileInfo(chosen).suffix().isEmpty() &&
        !QFileInfo(chosen).isDir())
        return chosen + QStringLiteral(".xlsx");
    return chosen;
}

// out_ and total_ are worked out from export_, so export_ must stay declared before them.
ExportJob::ExportJob(SurveyExportRequest request, const QString& chosen)
    : export_(std::move(request)), out_(ExportTargetFor(chosen, export_.fitsOneCsv())),
      total_(export_.totalRows()) {}

// The thread uses this object's members, so it must end before they go.
ExportJob::~ExportJob() {
    cancel();
    wait();
}

void ExportJob::start() {
    thread_ = std::thread([this] {
        ExportProgress progress;
        progress.onRows = [this](int64_t rows) { done_ = rows; };
        progress.cancelled = [this] { return cancel_.load(); };
        ok_ = export_.write(out_, progress, error_);
        // Set last: a reader that sees this atomic true also sees the final ok_ and error_, which
        // are plain members.
        finished_ = true;
    });
}

void ExportJob::wait() {
    if (thread_.joinable())
        thread_.join();
}
