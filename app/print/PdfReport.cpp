#include "print/PdfReport.h"

#include "print/PainterPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

PdfReportResult WriteReportPdf(const QString& path, const ReportSelection& selection, bool landscape,
                               const std::function<ReportPicture(const ChartData&)>& chartPicture, Prompter& prompts) {
    PdfReportResult result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("could not write %1: %2").arg(path, file.errorString());
        return result;
    }
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Tremora"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
        PainterPrinter printer(writer);
        printer.setLandscape(landscape);
        PrintManager pm(printer, prompts);
        pm.chartPicture = chartPicture;
        result.ok = pm.PrintData(selection);
        result.pages = pm.pages();
    }
    if (!result.ok) {
        file.cancelWriting();
        result.error = QStringLiteral("the report was not written");
        return result;
    }
    if (!file.commit()) {
        result.error = QStringLiteral("could not write %1: %2").arg(path, file.errorString());
        result.ok = false;
    }
    return result;
}
