#pragma once
// Test helper: a table report printed as an A4 landscape PDF, read back with pdftotext.

#include "core/Prompter.h"
#include "print/PdfReport.h"
#include "print/PrintManager.h"
#include "print/TableReport.h"

#include <QPageLayout>
#include <QProcess>
#include <optional>

// The report's text as pdftotext -layout reads it from pdf; nullopt when the PDF could not be
// written (*written false) or pdftotext is not there.
inline std::optional<QString> ReportPdfText(const TableReport& report, const QString& pdf, Prompter& prompts,
                                            bool* written) {
    const PdfReportResult r = WriteReportPdf(
        pdf, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5)), 0,
        [&report](ReportPrinter& p, PrintManager& pm) { return PrintTableReport(pm, p, report, prompter()); },
        prompts);
    *written = r.ok;
    if (!r.ok)
        return std::nullopt;
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(30000) || text.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(text.readAllStandardOutput());
}
