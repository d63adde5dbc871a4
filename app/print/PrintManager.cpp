/*
 * Lays out the printed reports in centimetres on a ReportPrinter and traps the errors of a run.
 * PrintData stores the selection, clears what the last report left behind and lets printView
 * choose the layout by view code. The layouts share the printer's current font and position as
 * well as page_, line_ and title_, so the order of calls matters: a table row asks makeRoom for
 * space before it is drawn and reports to countLine afterwards, and either may start a new page
 * through breakPage. ReportPrintsWhole sends a selection down the same path on a recording
 * printer.
 */
#include "print/PrintManager.h"

#include "analysis/Calculations.h"
#include "analysis/CumulativeTable.h"
#include "analysis/FieldValue.h"
#include "analysis/HistoryCharts.h"
#include "analysis/Judgement.h"
#include "analysis/MachineAlarms.h"
#include "analysis/ResultTabs.h"
#include "analysis/SummaryText.h"
#include "core/AppState.h"
#include "core/FieldCatalogue.h"
#include "core/Identity.h"
#include "core/PictureFile.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/ScriptedPrompter.h"
#include "core/Shell.h"
#include "model/FolderTable.h"
#include "print/PrintFit.h"
#include "print/RecordingPrinter.h"
#include "print/WmfPicture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <exception>

namespace {
// Ties a field name to its printed header and its column width in centimetres. The width is the
// nominal one; printGroupReport scales it down when the chosen columns are too wide for the page.
struct ColumnRule {
    const char* field;
    const char* header;
    double width;
};

// PrintColumnFormat compares field names exactly, so a field renamed elsewhere silently falls back
// to its own name and the default width. Several fields may share a header: "X" and "X (vdv)" both
// print as "X".
const ColumnRule kColumns[] = {
    {"No", "No", 1.0},
    {"Date", "Date", 1.5},
    {"Time", "Time", 1.3},
    {"Note", "Note", 6.0},
    {"X", "X", 1.1},
    {"Y", "Y", 1.1},
    {"Z", "Z", 1.1},
    {"X (vdv)", "X", 1.1},
    {"Y (vdv)", "Y", 1.1},
    {"Z (vdv)", "Z", 1.1},
    {"Vector Sum", "VS", 1.1},
    {"Dominant", "DA", 1.1},
    {"OL", "OL", 1.1},
    {"Max Dur(AV)(rms)", "MaxD(A)", 1.6},
    {"Max Dur(LV)(rms)", "MaxL(A)", 1.6},
    {"Max Dur(AV)(vdv)", "MaxD(A)", 1.6},
    {"Max Dur(LV)(vdv)", "MaxD(L)", 1.6},
    {"Exp (h:m)", "Exp", 1.6},
    {"Ai(8)", "Ai(8)", 1.6},
    {"Duration", "Duration", 1.6},
    {"Shift VDV", "S vdv", 1.6},
    {"Inc", "Inc", 1.0},
    {"Exposure Points", "Exp Pts", 1.6},
    {"Points [15m]", "Pts 15m", 1.6},
    {"Points [1h]", "Pts 1h", 1.6},
    {"Serial No.", "Serial #", 1.6},
    {"Instrument", "Instrument", 2.8},
    {"Version", "Version #", 2.1},
    {"Fac Cal Due", "Calibration Due", 2.8},
    {"Units", "Units", 1.6},
    {"Mode", "Mode", 3.5},
    {"Integration", "Integration", 2.8},
    {"Range", "Range", 3.1},
    {"Sensitivity", "Sensitivity", 2.8},
    {"Employee", "Employee", 3.1},
    {"Location", "Location", 3.1},
    {"Tool", "Tool", 3.1},
};

// Indexed by mode - 1, so the order must follow the mode numbers 1 to 4.
const char* const kModeReportTexts[4] = {"HARM Data", "WBV Data", "Single", "Custom"};

// The history table's and the parameter tables' column positions.
const double kHistoryColumns[5] = {1.5, 3.5, 5.0, 6.5, 8.0};
// gridRow takes the distance to the next entry as a cell's room, so the positions must ascend and
// there must be at least as many as the column count passed with them.
const double kParameterColumns[4] = {1.5, 3.5, 5.0, 6.5};

// Thumbnail box of the results pane: 1500 twips square.
constexpr double kThumbnailCm = 1500.0 / 1440.0 * 2.54;
// The field table ends at the frame's right end at the latest.
constexpr double kTableRightMargin = 1.5;

} // namespace

ReportSelection CurrentReportSelection() {
    ReportSelection s;
    s.view = gApp.gView;
    s.folder = CurrentFolder();
    s.index = gWorkspace.gCurGroup;
    s.measurement = gWorkspace.gCurMeasurement;
    // The callback may be unset, and a negative tab number counts as the first tab.
    s.tab = gShell.resultsTab ? std::max(0, gShell.resultsTab()) : 0;
    // The snapshot stays owned by its folder; the selection only points at it and must not be used
    // after that folder or its snapshots change. With an invalid folder or snapshot index, compare
    // stays null.
    if (gApp.gView == ViewOctaveCompare && gWorkspace.gFolders.valid(gApp.gCompareFolder)) {
        const Folder& f = gWorkspace.gFolders.at(gApp.gCompareFolder);
        if (f.aOctaves.valid(gApp.gCompareSnapshot))
            s.compare = &f.aOctaves.at(gApp.gCompareSnapshot);
    }
    return s;
}

// The frame settings are copied here, so a later change of the preferences does not reach this
// object; a caller can still set the public fields before printing. The printer and the prompter
// are held by reference and must outlive the manager.
PrintManager::PrintManager(ReportPrinter& printer, Prompter& prompts)
    : company(gPrefs.gCompany), logoFile(gPrefs.gLogoFile), contactLine(gPrefs.gContactLine),
      lineWidth(gPrefs.gLineWidth), p_(printer), prompts_(prompts) {}

PrintColumn PrintManager::PrintColumnFormat(const QString& fieldHeader) {
    for (const ColumnRule& r : kColumns)
        if (fieldHeader == QLatin1String(r.field))
            return {QString::fromLatin1(r.header), r.width};
    // A field without a rule prints under its own name.
    return {fieldHeader, 1.9};
}

// A mode outside 1 to 4 gives no mode text, and the title then starts with the dash.
QString PrintManager::GroupReportTitle(int mode, int tab) {
    const QString mt = mode >= 1 && mode <= 4 ? QString::fromLatin1(kModeReportTexts[mode - 1]) : QString();
    return mt + QStringLiteral(" - ") + ResultTabCaption(tab);
}

QStringList PrintManager::NotePieces(const QString& note) {
    QStringList pieces;
    const int n = static_cast<int>(note.size());
    if (n == 0)
        return pieces;
    // blank is the last blank seen. It can end a piece only when it lies after start; otherwise
    // the piece would be empty.
    int start = 0, blank = -1;
    for (int i = 1; i < n; ++i) {
        if (note[i] == QLatin1Char(' '))
            blank = i;
        // The last character is left to the tail, which can therefore be one longer than the other
        // pieces: a word of 26 letters stays whole.
        if (i == n - 1)
            break;
        // True at the piece's 26th character. With 30 letters and no blank, i = 25 cuts off
        // characters 0 to 24 and the tail holds the last 5. A blank at exactly that place ends a
        // full piece of 25 and is itself dropped.
        if (i - start + 1 > 25) {
            if (blank > start) {
                pieces << note.mid(start, blank - start);
                start = blank + 1;
            } else {
                // A word too long for a piece is cut where the piece is full.
                pieces << note.mid(start, 25);
                start += 25;
            }
        }
    }
    if (start < n)
        pieces << note.mid(start);
    return pieces;
}

// The codes are compared exactly, in capitals; an unknown one gives an empty text rather than an
// error. TableUnit, OctaveUnit and RangeWord do the same.
QString PrintManager::QuantityWord(const QString& q) {
    if (q == QLatin1String("VEL"))
        return QStringLiteral("Velocity");
    if (q == QLatin1String("ACC"))
        return QStringLiteral("Acceleration");
    if (q == QLatin1String("DIS"))
        return QStringLiteral("Displacement");
    return {};
}

QString PrintManager::TableUnit(const QString& q) {
    if (q == QLatin1String("VEL"))
        return QStringLiteral("mms-1");
    if (q == QLatin1String("ACC"))
        return QStringLiteral("ms-2");
    if (q == QLatin1String("DIS"))
        return QStringLiteral("um");
    return {};
}

QString PrintManager::OctaveUnit(const QString& q) {
    if (q == QLatin1String("VEL"))
        return QStringLiteral("mms") + QChar(0x00AD) + QChar(0x00B9);
    if (q == QLatin1String("ACC"))
        return QStringLiteral("ms") + QChar(0x00AD) + QChar(0x00B2);
    if (q == QLatin1String("DIS"))
        return QStringLiteral("um");
    return {};
}

QString PrintManager::RangeWord(const QString& r) {
    if (r == QLatin1String("HI"))
        return QStringLiteral("High");
    if (r == QLatin1String("LO"))
        return QStringLiteral("Low");
    return {};
}

QStringList PrintManager::OctaveBandPrintLabels() {
    return {QStringLiteral("16Hz:"),  QStringLiteral("31Hz:"),  QStringLiteral("63Hz:"), QStringLiteral("125Hz:"),
            QStringLiteral("250Hz:"), QStringLiteral("500Hz:"), QStringLiteral("1kHz:"), QStringLiteral("2kHz:"),
            QStringLiteral("4kHz:"),  QStringLiteral("8kHz:")};
}

// ---------------------------------------------------------------------------------------
// Pictures

ReportPicture BrandLogoPicture() {
    ReportPicture pic;
    pic.name = QStringLiteral("brand logo");
    pic.size = QSizeF(300, 100);
    // Captures nothing, so the picture can be copied and painted after this function has returned;
    // gBrand is read when it is painted. Drawing uses the natural 300 x 100 units, and the two
    // axes are scaled separately, so a target that is not 3:1 stretches the logo.
    pic.paint = [](QPainter& p, const QRectF& target, const QRectF&) {
        p.save();
        p.translate(target.topLeft());
        p.scale(target.width() / 300.0, target.height() / 100.0);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 70, 140));
        p.drawRoundedRect(QRectF(2, 2, 296, 96), 14, 14);
        QPainterPath wave;
        // A sine that dies away from left to right over x 18 to 82, which leaves the name,
        // starting at x 92, clear of it.
        wave.moveTo(18, 50);
        for (int i = 1; i <= 64; ++i)
            wave.lineTo(18 + i, 50 - 26 * std::sin(i * 0.39) * std::exp(-i / 40.0));
        p.setPen(QPen(QColor(255, 160, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(44);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(92, 0, 200, 100), Qt::AlignVCenter | Qt::AlignLeft, gBrand);
        p.restore();
    };
    return pic;
}

ReportPicture PictureFromFile(const QString& path, int svgHeight) {
    if (path.isEmpty())
        return {};
    // source, converted and metafile all live to the end of the function because chosen points at
    // one of the readers and read() still needs the device behind it. The peek below leaves the
    // bytes in place for the normal reader.
    PictureSource source(path);
    QBuffer converted;
    QImageReader metafile;
    QImageReader* chosen = &source.reader();
    // A metafile is drawn from the SVG the converter makes of it (the file is regular: the
    // source has read it).
    if (source.ok() && source.reader().device() && IsWindowsMetafile(source.reader().device()->peek(6))) {
        converted.setData(WmfToSvg(path));
        converted.open(QIODevice::ReadOnly);
        metafile.setDevice(&converted);
        metafile.setFormat("svg");
        chosen = &metafile;
    }
    QImageReader& reader = *chosen;
    reader.setAutoTransform(true);
    // Vector files are rasterised at a size fit for paper rather than their nominal one.
    if (reader.format() == "svg" || reader.format() == "svgz") {
        // Keeps the proportions: a 200 x 50 drawing at svgHeight 400 is rendered at 1600 x 400.
        // The width is at least 1, so a very narrow drawing does not round down to nothing.
        const QSize s = reader.size();
        if (s.isValid() && s.height() > 0)
            reader.setScaledSize(QSize(qMax(1, s.width() * svgHeight / s.height()), svgHeight));
    }
    const QImage image = reader.read();
    return ReportPicture::FromImage(image, QStringLiteral("picture ") + path);
}

ReportPicture PrintManager::logoPicture(bool& fromFile) const {
    // Read once a report: a metafile logo is converted by another program.
    if (!logo_) {
        // The brand logo is the fallback for an empty file name and for a file that cannot be
        // read. The result stays in logo_ until PrintData resets it, so a change of logoFile in
        // the middle of a report has no effect.
        LoadedLogo l{BrandLogoPicture(), false};
        if (!logoFile.isEmpty()) {
            ReportPicture pic = PictureFromFile(logoFile);
            if (!pic.isNull()) {
                pic.name = QStringLiteral("logo ") + logoFile;
                l = {pic, true};
            }
        }
        logo_ = l;
    }
    fromFile = logo_->fromFile;
    return logo_->picture;
}

// Without a chartPicture callback an empty picture is still painted under the chart's name, so the
// layout is the same with or without drawing. The name is set after the callback and replaces
// whatever name that gave.
void PrintManager::printChart(ChartData chart, double x, double y, double width, double height) {
    ReportPicture pic;
    if (chartPicture)
        pic = chartPicture(chart);
    pic.name = QStringLiteral("chart ") + chart.title;
    if (height > 0 && width > 0)
        p_.paintPicture(pic, x, y, width, height);
}

double PrintManager::chartHeightFor(double wanted, double top, double below) const {
    // A chart never reaches into the footer: on a short page it gives up height, and the
    // text printed under it moves up with it.
    const double room = p_.scaleHeight() - 1.5 - kFooterClearance - top - below;
    // On a page 27.7 wide and 19 high, a chart at top 6 that wants (27.7 - 5) / 2 = 11.35 gets 19
    // - 1.5 - 0.3 - 6 = 11.2. The result is never under 1 cm, so printChart does not skip a chart
    // for lack of height.
    return std::max(1.0, std::min(wanted, room));
}

// ---------------------------------------------------------------------------------------
// The page frame

bool PrintManager::PrintSetPage(const QString& title, int pageNumber) {
    const double W = p_.scaleWidth(), H = p_.scaleHeight();
    bool fromFile = false;
    const ReportPicture logo = logoPicture(fromFile);
    if (fromFile)
        p_.paintPicture(logo, 1.5, 1.5, 6, 2);
    else
        p_.paintPicture(logo, 1.5, 1.5, 2 * logo.size.width() / logo.size.height(), 2);

    p_.setFontName(QStringLiteral("Arial"));
    p_.setFontSize(18);
    p_.setFontBold(true);
    p_.setFontItalic(false);
    // Company and title stand right-aligned beside the logo, never over it.
    const double room = W - 1.5 - (1.5 + 6 + 0.5);
    // bottom is the lower edge of the line at the full font size. The text is measured first
    // because its left edge depends on the fitted width; PrintWithin then fits it again in the
    // same font and restores the size, so the next line starts from 18 points too.
    const auto rightAligned = [&](const QString& text, double bottom) {
        const FittedText f = FitText(p_, text, room);
        PrintWithin(p_, W - 1.5 - f.width, bottom - p_.textHeight(text), text, room);
        p_.newLine();
    };
    if (!company.isEmpty())
        rightAligned(company, 2.5);
    rightAligned(title, 3.5);

    // The report body lies between these two rules. makeRoom and chartHeightFor work with the same
    // H - 1.5, so moving the lower rule means changing them as well.
    p_.setDrawWidth(2);
    p_.line(1.5, 4, W - 1.5, 4);
    p_.line(1.5, H - 1.5, W - 1.5, H - 1.5);

    p_.setFontSize(9);
    p_.setFontBold(false);
    p_.setCurrentX(1.5);
    p_.setCurrentY(H - 1.2);
    p_.print(QString(20, QLatin1Char(' ')), true);
    p_.setFontSize(6);
    PrintWithin(p_, 1.5, p_.currentY(),
                QStringLiteral("Produced using ") + gBrand + QLatin1Char(' ') + gAppTitle +
                    QStringLiteral(" Vibration Analysis software. For more information: ") + contactLine,
                W - 3);
    p_.newLine();
    p_.setFontSize(9);
    // Page number 0 prints the frame without a number. The width is measured at 9 points, after
    // the small contact line, so that the number ends at the frame's right end.
    if (pageNumber != 0) {
        const QString text = QStringLiteral("Page ") + QString::number(pageNumber);
        p_.setCurrentX(W - 1.5 - p_.textWidth(text));
        p_.setCurrentY(H - 1.2);
        p_.print(text, true);
    }
    return true;
}

// Leaves the position below the group name and the font at 10 points bold, whatever it was before.
// A caller in the middle of a table must save and restore its font, as breakPage does.
void PrintManager::PrintHeaderAndFooter(const QString& title, int pageNumber) {
    PrintSetPage(title, pageNumber);
    p_.setFontSize(16);
    p_.setFontBold(false);
    p_.setCurrentY(5.5);
    QString name;
    if (sel_.folder && sel_.folder->aGroups.valid(sel_.index))
        name = sel_.folder->aGroups.at(sel_.index).sName;
    PrintCentredLine(p_, name);
    p_.setFontSize(10);
    p_.setFontBold(true);
}

void PrintManager::PrintSummaryText() {
    const double W = p_.scaleWidth(), H = p_.scaleHeight();
    p_.setFontBold(false);
    // The summary has a fixed place in the lower 6 cm, wherever printing had got to. The position
    // is moved even when there is nothing to print, so callers that go on printing must set it
    // again.
    p_.setCurrentY(H - 6);
    if (!sel_.folder || !sel_.folder->aGroups.valid(sel_.index))
        return;
    const MeasurementGroup& g = sel_.folder->aGroups.at(sel_.index);
    if (!g.aMeasurements.valid(sel_.measurement))
        return;
    const Measurement& m = g.aMeasurements.at(sel_.measurement);
    const std::optional<QString> text = SummaryText(*sel_.folder, g, sel_.measurement);

    double right = 0; // the widest line's end, so the picture can stand clear of the text
    if (text) {
        // The first character of the summary is dropped before it is split into lines.
        const QStringList lines = text->mid(1).split(QStringLiteral("\r\n"));
        // Text after the last line break is not part of the box's lines.
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const bool first = i == 0;
            p_.setFontBold(first);
            p_.setFontSize(first ? 12 : 10);
            double x = first ? 1.5 : 2.0;
            QStringList parts = lines[i].split(QLatin1Char('\t'));
            // Parts of one or two characters are removed before places are given out, so the parts
            // after them move left. What remains stands 6.5 cm apart: at 2.0, 8.5 and 15.0 on an
            // ordinary line.
            parts.removeIf([](const QString& part) { return part.size() <= 2; });
            for (int k = 0; k < parts.size(); ++k) {
                // The last part of a line may use the room up to the frame.
                const double room = k + 1 < parts.size() ? 6.5 - kColumnGap : W - 1.5 - x;
                const double w = PrintWithin(p_, x, p_.currentY(), parts[k], std::min(room, W - 1.5 - x));
                right = std::max(right, x + w);
                x += 6.5;
            }
            p_.newLine();
        }
        p_.setFontBold(false);
        p_.setFontSize(10);
    }
    if (!m.sPicture.isEmpty()) {
        const ReportPicture pic = PictureFromFile(PicturePathInFolder(ImageFolderPath(), m.sPicture), 300);
        if (!pic.isNull()) {
            // At x 20 where the page is wide enough; on a narrower page at its right edge,
            // smaller where the text leaves less room.
            double size = kThumbnailCm;
            // The thumbnail is about 2.65 cm square, so on a page 19 wide x starts at 14.85. If
            // the text ends at 15, x moves to 15.3 and the size drops to 19 - 1.5 - 15.3 = 2.2.
            double x = std::min(20.0, W - 1.5 - size);
            if (x < right + 0.3) {
                x = right + 0.3;
                size = std::min(size, W - 1.5 - x);
            }
            // Under 0.8 cm the picture is left out rather than printed too small to make out.
            if (size >= 0.8)
                p_.paintPicture(pic, x, H - 6 + 1, size, size);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Line counting

void PrintManager::breakPage() {
    // Rows after the break keep the font they were printed in.
    const FontKeeper keep(p_);
    // The font has to be saved before this point, since the new page's header changes it. The
    // count restarts at 0, which also tells makeRoom that nothing stands on the page yet.
    p_.newPage();
    ++page_;
    PrintHeaderAndFooter(title_, page_);
    keep.restore();
    line_ = 0;
}

void PrintManager::countLine() {
    // The first page of a group report starts at 1 and later pages at 0. With linesPerPage_ at 40,
    // the 40th counted row ends the first page and the 41st ends a later one, unless makeRoom
    // broke it sooner.
    ++line_;
    if (line_ > linesPerPage_)
        breakPage();
}

void PrintManager::makeRoom(int lines) {
    // The line count leaves out empty lines and the extra lines of notes; only lines that
    // would cross the footer rule break the page earlier than the count does.
    const double h = p_.textHeight(QStringLiteral("Xy"));
    // On a page just begun, line_ is 0 and no break happens, so a block taller than a page does
    // not leave an empty page behind. The tiny tolerance keeps a block that ends exactly on the
    // rule from being pushed over by rounding. The line height is that of the font set at the
    // call.
    if (line_ > 0 && p_.currentY() + lines * h > p_.scaleHeight() - 1.5 + 1e-9)
        breakPage();
}

// Uses one line for each piece and leaves the position below the last one. The group report
// reserves its space from the same NotePieces, so the two must split alike.
void PrintManager::printNote(const QString& note, double x, double width) {
    for (const QString& piece : NotePieces(note)) {
        PrintWithin(p_, x, p_.currentY(), piece, width);
        p_.newLine();
    }
}

// ---------------------------------------------------------------------------------------
// Dispatch and error trap

bool PrintManager::PrintData(const ReportSelection& selection) {
    // The object can print several reports in turn. Dropping the cached logo makes each one read
    // logoFile afresh.
    sel_ = selection;
    page_ = 0;
    logo_.reset();
    fieldErrors_.clear();
    try {
        const bool printed = printView();
        // Field errors do not stop a report. They are reported once per field after it has
        // printed; if an exception abandons the report, only the exception's message appears.
        for (const QString& h : fieldErrors_)
            prompts_.message(FieldErrorMessage(h));
        return printed;
    } catch (const std::bad_alloc&) {
        prompts_.message(QStringLiteral("Error - Out of memory occured in Routine PrintData.\nCalculations abandoned"));
    } catch (const std::exception& e) {
        prompts_.message(QStringLiteral("Error - ") + QString::fromLocal8Bit(e.what()) +
                         QStringLiteral(" occured in Routine PrintData.\nCalculations abandoned"));
    }
    return false;
}

// The document is ended only after a layout has returned. An exception skips endDoc and goes to
// PrintData, and an unknown view returns false with nothing printed and no message.
bool PrintManager::printView() {
    switch (sel_.view) {
    case ViewGroupTable: printGroupReport(); break;
    case ViewLocationTable: printLocationTable(); break;
    case ViewLocationChart: printLocationReport(); break;
    case ViewOctaveChart: printSnapshotReport(false); break;
    case ViewOctaveCompare: printSnapshotReport(true); break;
    default: return false;
    }
    p_.endDoc();
    return true;
}

// ---------------------------------------------------------------------------------------
// The measurement-group report

void PrintManager::printGroupReport() {
    if (!sel_.folder || !sel_.folder->aGroups.valid(sel_.index))
        throw std::runtime_error("the group to print does not exist");
    MeasurementGroup& g = sel_.folder->aGroups.at(sel_.index);
    if (!g.aMeasurements.valid(sel_.measurement))
        throw std::runtime_error("the measurement to print does not exist");
    const int tab = sel_.tab;
    // The VDV calculator tab has its own field set whatever the group's mode; the other tabs
    // follow the mode.
    const int set = tab == TabVdvCalculator ? SetVDV : FieldSetOfMode(g.iMode);
    title_ = GroupReportTitle(g.iMode, tab);
    const double W = p_.scaleWidth(), H = p_.scaleHeight();

    p_.setFontName(QStringLiteral("Arial"));
    p_.setFontSize(10);
    p_.setFontBold(false);
    p_.setFontItalic(false);
    // Measured in the regular 10 point font set just above, so the font calls must come first.
    // With H = 27.7 and a line height of 0.4, 18.7 / 0.4 gives 46 lines. A very short page still
    // gets 1.
    linesPerPage_ = std::max(1, static_cast<int>((H - 9) / p_.textHeight(QStringLiteral("Xy"))));

    // ctx is given the address of totals, so totals must outlive it; they are read only after the
    // rows have been printed.
    GroupTotals totals;
    FieldContext ctx = FieldContext::ForGroup(g, set, &totals);

    page_ = 1;
    PrintHeaderAndFooter(title_, 1);
    if (tab == TabCumulativeData || tab == TabHistoryGraph)
        PrintSummaryText();
    line_ = 1;
    // Needed after the summary, which leaves the position near the foot of the page.
    p_.setCurrentY(6.5);
    // A negative noteX means that the print selection has no note column; notes are then not
    // printed and take no extra room.
    double noteX = -1, noteWidth = 0;
    Measurement& current = g.aMeasurements.at(sel_.measurement);

    if (tab != TabTrendAnalysis) {
        struct Column {
            QString field;
            QString header; // printed header
            double x;
            double width; // room up to the next column
        };
        QVector<Column> columns;
        double x = 1.5;
        for (int slot : ShownSlots(set, gPrefs.gFieldIds[static_cast<size_t>(set)][OutputPrint])) {
            const QString field = FieldName(set, slot);
            const PrintColumn c = PrintColumnFormat(field);
            columns.push_back({field, c.header, x, c.width});
            x += c.width;
        }
        // A field list wider than the page (the hand-arm list on portrait paper) is drawn
        // narrower, columns and font alike, rather than run off the paper.
        const double fit = x > W - kTableRightMargin + 1e-6 ? (W - kTableRightMargin - 1.5) / (x - 1.5) : 1.0;
        // Columns adding up to 20 cm on a page 19 wide end at 21.5 instead of 17.5, so fit is 16 /
        // 20 = 0.8. The font becomes 8 points, and a 1.1 column gets 0.88 less the 0.1 gap.
        p_.setFontSize(10 * fit);
        p_.setFontBold(true);
        for (Column& c : columns) {
            c.x = 1.5 + (c.x - 1.5) * fit;
            c.width = std::min(c.width * fit - kColumnGap, W - kTableRightMargin - c.x);
            PrintWithin(p_, c.x, 6.5, c.header, c.width);
            if (c.field == QLatin1String("Note")) {
                noteX = c.x;
                noteWidth = c.width;
            }
        }
        // The note prints in pieces of its own after the other fields of a row.
        columns.removeIf([](const Column& c) { return c.field == QLatin1String("Note"); });
        // The headers were printed without leaving their line. The step down is taken in the
        // scaled font, so the rows follow at its line height.
        p_.setCurrentY(6.5);
        p_.newLine();
        p_.setFontBold(false);

        // The two calculator tabs list the whole group, numbered from 1; other tabs print just the
        // current measurement above their own content.
        QVector<int> rows;
        if (tab == TabCalculator || tab == TabVdvCalculator)
            for (int i = 1; i <= g.iMeasurementCount(); ++i)
                rows << i;
        else
            rows << sel_.measurement;
        for (int i : rows) {
            Measurement& m = g.aMeasurements.at(i);
            const bool noted = noteX >= 0 && m.sNote.size() > 1;
            // Room for the whole note is asked for first, so that a row and its note stay together
            // where they fit on a page. y must be read afterwards, because a page break moves the
            // position.
            makeRoom(noted ? std::max<int>(1, static_cast<int>(NotePieces(m.sNote).size())) : 1);
            const double y = p_.currentY();
            for (const Column& c : columns) {
                const FieldText f = FieldValueOf(ctx, c.field, m);
                if (f.error && !fieldErrors_.contains(c.field))
                    fieldErrors_ << c.field;
                PrintWithin(p_, c.x, y, f.text, c.width);
            }
            // A note's last piece ends the row.
            if (noted) {
                // The note starts level with the row's other fields, and its own line steps end
                // the row. Only a row without a note needs the extra newLine.
                p_.setCurrentY(y);
                printNote(m.sNote, noteX, noteWidth);
            } else {
                p_.newLine();
            }
            countLine();
        }
        // Undoes the scaling of the table; totals and later tables print at full size.
        p_.setFontSize(10);

        const int units = ctx.units;
        const auto totalLine = [&](const QString& text) {
            makeRoom(1);
            p_.setFontBold(true);
            p_.setCurrentX(1.5);
            p_.print(text, true);
            countLine();
        };
        // Daily values combine as the root of the sum of their squares: 3 and 4 give 25, printed
        // as 5. A sum that is not above zero prints no line.
        if (tab == TabCalculator) {
            if (totals.gSumA8Squares > 0)
                totalLine(QStringLiteral("Total A(8): ") +
                          FormatValue(std::sqrt(totals.gSumA8Squares), 2, 2, units, QString(), ctx.locale));
            if (TotalPoints(totals) > 0)
                totalLine(QStringLiteral("Tot Exposure Points: ") + QString::number(TotalPoints(totals)));
        } else if (tab == TabVdvCalculator && totals.gSumVdv4 > 0) {
            // VDV values combine by the fourth power: two of 10 give 20000, whose fourth root is
            // about 11.9.
            totalLine(QStringLiteral("Total VDV: ") +
                      FormatValue(std::pow(totals.gSumVdv4, 0.25), 2, 2, units, QString(), ctx.locale));
        }
        p_.setFontBold(false);
    }
    // Publishes the totals to the rest of the program on every tab, and also when
    // ReportPrintsWhole only tries out the layout. On the trend tab no rows have been worked out
    // before this.
    gGroupTotals = totals;

    // Prints one table row, each cell fitted up to the next column less the gap and the last one
    // up to the right margin. The first history cell has 3.5 - 0.1 - 1.5 = 1.9 cm. Cells beyond
    // the column count are dropped.
    const auto gridRow = [&](const QStringList& cells, const double* xs, int columns, bool bold) {
        makeRoom(1);
        p_.setFontBold(bold);
        const double y = p_.currentY();
        for (int c = 0; c < columns && c < cells.size(); ++c) {
            const double right = c + 1 < columns ? xs[c + 1] - kColumnGap : W - kTableRightMargin;
            PrintWithin(p_, xs[c], y, cells[c], right - xs[c]);
        }
        p_.setCurrentY(y);
        p_.newLine();
        countLine();
        p_.setFontBold(false);
    };

    switch (tab) {
    case TabHistoryTable: {
        p_.newLine();
        const HistoryTablePage page =
            BuildHistoryTablePage(current, g.iMode, sel_.historyTableParam, sel_.historyTableStart);
        gridRow(page.headers, kHistoryColumns, 5, true);
        for (const QStringList& row : page.rows)
            gridRow(row, kHistoryColumns, 5, false);
        // The summary needs the lower 6 cm of a page.
        if (linesPerPage_ - line_ < 7 || p_.currentY() > H - 6 - p_.textHeight(QStringLiteral("Xy"))) {
            // Taken when fewer than 7 counted lines are left, or when the table already reaches
            // into the summary's place. With 46 lines per page, a count of 40 leaves 6 and starts
            // a page. line_ is not reset, as no counted row follows.
            p_.newPage();
            ++page_;
            PrintHeaderAndFooter(title_, page_);
        }
        PrintSummaryText();
        break;
    }
    case TabCumulativeData:
    case TabAlarms: {
        p_.newLine();
        // The alarms tab prints this same table first and adds its alarms below.
        const CumulativeTable t = BuildCumulativeTable(current, set, ctx.units, ctx.locale);
        gridRow(t.headers, kParameterColumns, 4, true);
        for (const QStringList& row : t.rows)
            gridRow(row, kParameterColumns, 4, false);
        if (tab == TabAlarms)
            printAlarms(current);
        break;
    }
    case TabHistoryGraph: {
        // The first page already holds the measurement's row and the summary, so the graph gets a
        // page to itself.
        p_.newPage();
        ++page_;
        PrintHeaderAndFooter(title_, page_);
        printChart(HistoryChart(current, g.iMode, sel_.historyGraphParam, lineWidth), 1.5, 6, W - 3,
                   chartHeightFor((W - 5) / 2, 6, 0));
        break;
    }
    case TabTrendAnalysis:
        // This tab prints no field table, so the chart fits on the first page, below the group
        // name.
        printChart(TrendChart(g, lineWidth), 1.5, 7, W - 3, chartHeightFor((W - 5) / 1.8, 7, 0));
        break;
    default: break;
    }
}

// Runs the real layout code, so the answer holds only for the page size passed in. chartPicture is
// left unset and charts are not drawn. Messages from a run that succeeds are dropped, since the
// real print raises them itself; after a failure they are passed on in their original order. A
// view without a report gives false and no message.
bool ReportPrintsWhole(const ReportSelection& selection, double pageWidth, double pageHeight, Prompter& prompts) {
    RecordingPrinter dry(pageWidth, pageHeight);
    ScriptedPrompter quiet;
    PrintManager pm(dry, quiet);
    if (pm.PrintData(selection))
        return true;
    for (const ScriptedPrompter::Record& m : quiet.asked)
        prompts.message(m.text, m.buttons, m.icon, m.title);
    return false;
}
