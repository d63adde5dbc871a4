#pragma once
// A report written straight into a PDF file, without a printer or a dialog: A4 with
// 5 mm unprintable margins, like a common printer. The file appears only when the whole
// report was written; an existing file is left as it was otherwise.

#include "print/PrintManager.h"

class Prompter;

#include <QPageLayout>

struct PdfReportResult {
    bool ok = false;
    int pages = 0;
    bool fileError = false; // the file could not be written (else the report was abandoned)
    QString error;  // why the file could not be written (messages of the report go to the prompter)
    QString reason; // the file's own error text, when fileError
};

PdfReportResult WriteReportPdf(const QString& path, const ReportSelection& selection, bool landscape,
                               const std::function<ReportPicture(const ChartData&)>& chartPicture, Prompter& prompts);

// The same on a page layout and resolution of the caller's (a print dialog's "print to
// file" settings).
PdfReportResult WriteReportPdf(const QString& path, const ReportSelection& selection, const QPageLayout& layout,
                               int resolution, const std::function<ReportPicture(const ChartData&)>& chartPicture,
                               Prompter& prompts);

// Draws a report on a printer in a frame (PrintManager); false when it was abandoned.
using ReportBody = std::function<bool(ReportPrinter& printer, PrintManager& frame)>;
// Any report written the same way.
PdfReportResult WriteReportPdf(const QString& path, const QPageLayout& layout, int resolution,
                               const ReportBody& body, Prompter& prompts);
