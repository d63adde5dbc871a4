/*
 * Takes a print command from the menu to the finished report. A triggered item calls
 * PrintCurrentView, which refuses views without a report, lets ChoosePrinter set up the printer
 * and hands it to PrintCurrentViewTo. That gathers the selection from the application state and
 * the result tabs, then passes PrintReportOn a body that prints it. PrintReportOn decides between
 * writing a PDF file and painting on the device, so other reports can use it with a body of their
 * own.
 */
#include "print/ui/PrintCommands.h"

#include "analysis/HistoryCharts.h"
#include "analysis/ui/HistoryTableView.h"
#include "analysis/ui/ResultsView.h"
#include "core/AppState.h"
#include "core/Prompter.h"
#include "print/PainterPrinter.h"
#include "print/PdfReport.h"
#include "print/PrintManager.h"
#include "print/ui/ReportCharts.h"
#include "core/ui/WindowView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

namespace {
bool Printable(int view) {
    return view == ViewGroupTable || view == ViewLocationTable || view == ViewLocationChart ||
           view == ViewOctaveChart || view == ViewOctaveCompare;
}

// Puts an item in front of the separator of that name (the end when there is none).
void InsertBefore(QMenu* menu, const char* separator, const char* name, const QString& text, QWidget* parent) {
    // insertAction appends when before is null, which gives the fallback to the end. The loop goes
    // on after a match, so the last action with the separator's name counts.
    QAction* before = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(separator))
            before = a;
    auto* item = new QAction(text, menu);
    item->setObjectName(QString::fromLatin1(name));
    menu->insertAction(before, item);
    // With parent as the context object the connection ends when parent is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(item, &QAction::triggered, parent, [parent] { PrintCurrentView(parent); });
}
} // namespace

// Starts from the selection of the application state and overrides the tab and history choices
// with what the widgets show. Without a results view the state's values stand, and without a
// history table its start is left as it was.
ReportSelection CurrentViewSelection() {
    ReportSelection s = CurrentReportSelection();
    if (ResultsView* v = ResultsView::instance()) {
        s.tab = v->listViewTab->currentIndex();
        s.historyTableParam = HistoryParamChoice(v->comboChartData[0]->currentIndex());
        s.historyGraphParam = HistoryParamChoice(v->comboChartData[1]->currentIndex());
        if (auto* table = v->findChild<HistoryTableView*>())
            s.historyTableStart = table->pageStart();
    }
    return s;
}

bool PrintReportOn(QPrinter& printer, const ReportBody& body) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // Through a save file: a file of that name is replaced only by a whole report.
        const PdfReportResult r = WriteReportPdf(printer.outputFileName(), printer.pageLayout(),
                                                 printer.resolution(), body, prompter());
        if (r.fileError)
            prompter().message(QStringLiteral("The report could not be written to %1.\n%2")
                                   .arg(QDir::toNativeSeparators(printer.outputFileName()), r.reason),
                               Prompter::Buttons::OK, Prompter::Icon::Critical);
        return r.ok;
    }
    // This path also takes a PDF printer that has no file name, since there is no name to write
    // to. The body's result decides whether the job stands or is aborted.
    PainterPrinter page(printer);
    PrintManager pm(page, prompter());
    const bool ok = body(page, pm);
    if (!ok)
        printer.abort(); // the device failed: withdraw the job where the driver can
    return ok;
}

bool PrintCurrentViewTo(QPrinter& printer) {
    const ReportSelection s = CurrentViewSelection();
    const bool pdfFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    if (!pdfFile) {
        // The paintable area inside the margins, divided by 10 to give centimetres: 190 mm becomes
        // 19. A refusal here returns before PrintReportOn puts a painter on the device. Output to
        // a named PDF file skips this check.
        const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
        if (!ReportPrintsWhole(s, area.width() / 10, area.height() / 10, prompter()))
            return false;
    }
    return PrintReportOn(printer, [&s](ReportPrinter&, PrintManager& pm) {
        // Set before PrintData runs, so that the manager has a way to turn chart data into
        // pictures while it prints.
        pm.chartPicture = ChartReportPicture;
        return pm.PrintData(s);
    });
}

bool ChoosePrinter(QPrinter& printer, QWidget* parent, bool tall) {
    // Set before the dialog is built, so it opens with this orientation and the user can still
    // change it there.
    printer.setPageOrientation(tall ? QPageLayout::Portrait : QPageLayout::Landscape);
    QPrintDialog dialog(&printer, parent);
    // The whole report always prints; "Print to File (PDF)" stays offered for machines
    // without a printer.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setWindowTitle(QStringLiteral("Print"));
    return dialog.exec() == QDialog::Accepted;
}

void PrintCurrentView(QWidget* parent) {
    if (!Printable(gApp.gView))
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Tables are preset to landscape; the chart reports of locations and snapshots stack
    // a chart over a text block and need a tall page.
    const bool tall = gApp.gView == ViewLocationChart || gApp.gView == ViewOctaveChart || gApp.gView == ViewOctaveCompare;
    if (ChoosePrinter(printer, parent, tall))
        PrintCurrentViewTo(printer);
}

void InstallPrintCommands(WindowView& w) {
    QObject::connect(w.mnuFilePrint, &QAction::triggered, &w, [&w] { PrintCurrentView(&w); });
    InsertBefore(w.mnuPopupGroup, "mnuPopupGroupBar1", "mnuPopupGroupPrint", QStringLiteral("&Print Current View"), &w);
    InsertBefore(w.mnuPopupLocation, "mnuPopupLocationBar1", "mnuPopupLocationPrint",
                 QStringLiteral("Print Current View"), &w);
    InsertBefore(w.mnuPopupOctave, "mnuPopupOctaveBar1", "mnuPopupOctavePrint", QStringLiteral("&Print Current View"),
                 &w);
}
