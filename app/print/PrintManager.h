#pragma once
// The printed reports of the current view: the page frame shared by every report, the
// measurement-group report (one variant per results tab), the survey-location table and
// report and the octave snapshot and comparison reports. Laid out in centimetres on a
// ReportPrinter; the forms choose the printer, and draw the charts (chartPicture).

#include "analysis/ChartData.h"
#include "model/Records.h"
#include "print/ReportPrinter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Prompter;
struct GroupTotals;

// What the print reads of the view it prints.
struct ReportSelection {
    int view = 0;           // gView: 20 group, 10 location table, 1 location chart, 2 snapshot, 3 comparison
    Folder* folder = nullptr;
    int index = 0;          // group, location or snapshot index in the folder
    int measurement = 1;    // the group's current measurement
    int tab = 0;            // results tab shown (ResultTab)
    int historyTableParam = 0;
    int historyTableStart = 0; // first sample of the history table's page
    int historyGraphParam = 0;
    const OctaveSnapshot* compare = nullptr; // comparison: the snapshot compared with
};

// The selection of the program's current view (workspace, view code, results tab); the
// history choices are left at their first values for the forms to fill in.
ReportSelection CurrentReportSelection();

struct PrintColumn {
    QString header; // printed header
    double width = 1.9;
};

class PrintManager {
public:
    PrintManager(ReportPrinter& printer, Prompter& prompts);

    // Charts drawn for the page; unset: a named empty picture.
    std::function<ReportPicture(const ChartData&)> chartPicture;
    // Frame settings (from the preferences by default).
    QString company;
    QString logoFile;
    QString contactLine;
    int lineWidth = 1;

    // Prints the report of the view and ends the document; false (after the message)
    // when an error abandoned it, or when the view has no report.
    bool PrintData(const ReportSelection& selection);

    bool PrintSetPage(const QString& title, int pageNumber);
    void PrintHeaderAndFooter(const QString& title, int pageNumber);
    void PrintSummaryText();
    static PrintColumn PrintColumnFormat(const QString& fieldHeader);

    // The report title of a group on a tab: "HARM Data - Calculator", ...
    static QString GroupReportTitle(int mode, int tab);
    // The note in pieces of at most 26 characters, broken before a blank (a word longer
    // than 25 characters at 25 characters).
    static QStringList NotePieces(const QString& note);

    static QString QuantityWord(const QString& quantity);     // "Velocity", ...
    static QString TableUnit(const QString& quantity);        // "mms-1", ...
    static QString OctaveUnit(const QString& quantity);       // "mms" + soft hyphen + superscript one, ...
    static QString RangeWord(const QString& range);           // "High", "Low" or empty
    static QStringList OctaveBandPrintLabels();               // "16Hz:" .. "8kHz:"

    // Pages printed so far.
    int pages() const { return page_; }

private:
    bool printView();
    void printGroupReport();
    void printLocationTable();
    void printLocationReport();
    void printSnapshotReport(bool comparison);
    void printAlarms(const Measurement& m);
    void printBandLines(const OctaveSnapshot& a, const OctaveSnapshot* b, const QString& unit, double x,
                        double right);
    void countLine();
    void breakPage();
    void makeRoom(int lines);
    void printNote(const QString& note, double x, double width);
    void printChart(ChartData chart, double x, double y, double width, double height);
    double chartHeightFor(double wanted, double top, double below) const;
    ReportPicture logoPicture(bool& fromFile) const;

    ReportPrinter& p_;
    Prompter& prompts_;
    ReportSelection sel_;
    QString title_;
    int page_ = 0;
    int linesPerPage_ = 1;
    int line_ = 0;
    QStringList fieldErrors_;
    struct LoadedLogo {
        ReportPicture picture;
        bool fromFile = false;
    };
    mutable std::optional<LoadedLogo> logo_;
};

// Lays the report out on a page of the given printable size (cm) without drawing it:
// true when it would print whole; otherwise its messages go to prompts. A printer prints
// whatever reached it, so a report that would be abandoned is found before a job starts.
bool ReportPrintsWhole(const ReportSelection& selection, double pageWidth, double pageHeight, Prompter& prompts);

// The brand's logo, drawn by the program (natural size 300 x 100).
ReportPicture BrandLogoPicture();
// A picture file (PNG, JPEG, BMP, SVG, ...); a null picture when it cannot be read.
ReportPicture PictureFromFile(const QString& path, int svgHeight = 400);
