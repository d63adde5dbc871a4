// The machine alarm table of a group report's "Alarms" variant, with its legend.
#include "analysis/MachineAlarms.h"
#include "print/PrintFit.h"
#include "print/PrintManager.h"

#include <QPainter>

namespace {
// Each status prints as the screen shows it: its marker on a box of its colour, so that
// an alert does not look like a normal reading on paper.
ReportPicture StatusBox(int status) {
    ReportPicture pic;
    pic.name = QStringLiteral("marker ") + AlarmStatusWord(status);
    pic.size = QSizeF(100, 20);
    const QColor colour = QColor::fromRgb(AlarmStatusColour(status));
    pic.paint = [colour](QPainter& p, const QRectF& target, const QRectF&) {
        p.save();
        p.setPen(QPen(Qt::black, std::max(1.0, target.height() / 40)));
        p.setBrush(colour);
        p.drawRect(target);
        p.restore();
    };
    return pic;
}

// The legend's boxes are as wide as the screen's (1035 twips).
constexpr double kLegendBoxWidth = 1035.0 / 1440.0 * 2.54;
constexpr double kAlarmColumn = 3.5;
} // namespace

void PrintManager::printAlarms(const Measurement& m) {
    const double W = p_.scaleWidth();
    const double right = W - 1.5;
    p_.newLine();
    const AlarmKind kind = AlarmKindOf(m);
    makeRoom(1);
    p_.setFontBold(true);
    PrintWithin(p_, 1.5, p_.currentY(), AlarmCaption(kind), right - 1.5);
    p_.newLine();
    countLine();
    p_.setFontBold(false);
    p_.newLine();
    const FontKeeper remembered(p_);
    const double lineH = p_.textHeight(QStringLiteral("Xy"));

    // A marker centred on its status box.
    const auto marker = [&](int status, double x, double y, double width) {
        p_.paintPicture(StatusBox(status), x, y, width, lineH);
        p_.setFontName(QString::fromLatin1(kAlarmMarkerFont));
        const QString glyph = AlarmMarkerText(status);
        PrintWithin(p_, x + std::max(0.0, (width - p_.textWidth(glyph)) / 2), y, glyph, width);
        p_.setFontName(remembered.name);
    };

    const AlarmTable alarms = MachineAlarmTable(kind, AlarmValue(m));
    for (int r = 1; r <= alarms.rows; ++r) {
        makeRoom(1);
        const double y = p_.currentY();
        for (int c = 1; c <= alarms.cols; ++c) {
            const AlarmCell& cell = alarms.at(r, c);
            const double x = 1.5 + kAlarmColumn * (c - 1);
            const double width = std::min(kAlarmColumn - kColumnGap, right - x);
            p_.setFontBold(r == 1);
            if (cell.isStatus())
                marker(cell.status, x, y, width);
            else
                PrintWithin(p_, x, y, cell.caption, width);
        }
        p_.setCurrentY(y);
        p_.newLine();
        countLine();
    }
    p_.setFontBold(false);
    p_.newLine();
    // The legend: green, yellow, orange, red, each box with its word.
    for (int s = StatusNormal; s <= StatusDanger; ++s) {
        makeRoom(1);
        const double y = p_.currentY();
        marker(s, 1.5, y, kLegendBoxWidth);
        PrintWithin(p_, 3.5, y, AlarmStatusWord(s), right - 3.5);
        p_.setCurrentY(y);
        p_.newLine();
    }
    remembered.restore();
}
