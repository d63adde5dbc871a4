/*
 * Writes a report as PDF through a QSaveFile, so the target path changes only when the commit
 * succeeds. The first two overloads lead to the third: one builds an A4 layout, the other wraps
 * the selection in a body that passes it to PrintManager::PrintData. The third refuses an unsafe
 * target, opens the file, runs the body on a PainterPrinter over a QPdfWriter, and cancels or
 * commits by what the body returned.
 */
#include "print/PdfReport.h"

#include "files/SafeSave.h"
#include "print/PainterPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

PdfReportResult WriteReportPdf(const QString& path, const ReportSelection& selection, bool landscape,
                               const std::function<ReportPicture(const ChartData&)>& chartPicture, Prompter& prompts) {
    return WriteReportPdf(path, selection,
                          QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter),
                          0, chartPicture, prompts);
}

PdfReportResult WriteReportPdf(const QString& path, const ReportSelection& selection, const QPageLayout& layout,
                               int resolution, const std::function<ReportPicture(const ChartData&)>& chartPicture,
                               Prompter& prompts) {
    return WriteReportPdf(path, layout, resolution,
                          [&](ReportPrinter&, PrintManager& pm) {
                              pm.chartPicture = chartPicture;
                              return pm.PrintData(selection);
                          },
                          prompts);
}

PdfReportResult WriteReportPdf(const QString& path, const QPageLayout& layout, int resolution,
                               const ReportBody& body, Prompter& prompts) {
    PdfReportResult result;
    QSaveFile file(path);
    const auto fileFailed = [&] {
        result.ok = false;
        result.fileError = true;
        result.reason = file.errorString();
        result.error = QStringLiteral("could not write %1: %2").arg(path, result.reason);
        return result;
    };
    // Renaming over a device or a pipe would replace it with a plain file.
    if (const QString unsafe = UnsafeSaveTarget(path); !unsafe.isEmpty()) {
        result.ok = false;
        result.fileError = true;
        result.reason = result.error = unsafe;
        return result;
    }
    if (!file.open(QIODevice::WriteOnly))
        return fileFailed();
    {
        // The inner scope destroys the manager, the printer and the writer, in that order, before
        // the commit below, so no PDF data is still to be written when the file is closed.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Tremora"));
        // 0 keeps the writer's own resolution. It has to be set before the PainterPrinter is made,
        // which reads the dots per inch once, in its constructor.
        if (resolution > 0)
            writer.setResolution(resolution);
        writer.setPageLayout(layout);
        PainterPrinter printer(writer);
        printer.setLandscape(layout.orientation() == QPageLayout::Landscape);
        PrintManager pm(printer, prompts);
        result.ok = body(printer, pm);
        result.pages = pm.pages();
    }
    if (!result.ok) {
        file.cancelWriting();
        result.error = QStringLiteral("the report was not written");
        return result;
    }
    if (!file.commit())
        return fileFailed();
    return result;
}
