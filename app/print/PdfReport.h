#pragma once
// A report written straight into a PDF file, without a printer or a dialog: A4 with
// 5 mm unprintable margins, like a common printer. The file appears only when the whole
// report was written; an existing file is left as it was otherwise.

#include "print/PrintManager.h"

class Prompter;

struct PdfReportResult {
    bool ok = false;
    int pages = 0;
    QString error; // why the file could not be written (messages of the report go to the prompter)
};

PdfReportResult WriteReportPdf(const QString& path, const ReportSelection& selection, bool landscape,
                               const std::function<ReportPicture(const ChartData&)>& chartPicture, Prompter& prompts);
