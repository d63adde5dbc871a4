#pragma once
// The page a report is laid out on: the operations of a printer object, in centimetres
// from the top left corner of the printable area. The reports only talk to this
// interface; a QPainter implementation prints or writes PDF, a recording one lets tests
// check every text and position.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <stdexcept>

class QPainter;

// A picture the report places into a rectangle: an image or a drawing (a chart) that
// paints itself into any painter rectangle, so charts stay vectors on paper.
struct ReportPicture {
    QString name;  // what it shows; the recording printer keeps it
    QSizeF size;   // natural size (pixels) for its proportions
    // Paints the picture (or the source part of it, in picture pixels) into target.
    std::function<void(QPainter& p, const QRectF& target, const QRectF& source)> paint;

    bool isNull() const { return !paint || size.isEmpty(); }
    static ReportPicture FromImage(const QImage& image, const QString& name);
};

// A failure of the printer itself (the output cannot be opened or written).
struct ReportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;

    // Orientation: set before the first page is drawn.
    virtual void setLandscape(bool landscape) = 0;
    virtual bool landscape() const = 0;
    // Printable width and height (W and H).
    virtual double scaleWidth() const = 0;
    virtual double scaleHeight() const = 0;

    virtual void setFontName(const QString& name) = 0;
    virtual QString fontName() const = 0;
    virtual void setFontSize(double points) = 0;
    virtual double fontSize() const = 0;
    virtual void setFontBold(bool bold) = 0;
    virtual bool fontBold() const = 0;
    virtual void setFontItalic(bool italic) = 0;
    virtual bool fontItalic() const = 0;

    virtual void setCurrentX(double x) = 0;
    virtual double currentX() const = 0;
    virtual void setCurrentY(double y) = 0;
    virtual double currentY() const = 0;
    // Line width in printer pixels, as the drawing width of a printer object.
    virtual void setDrawWidth(int width) = 0;
    virtual int drawWidth() const = 0;

    // Size of a text in the current font.
    virtual double textWidth(const QString& text) const = 0;
    virtual double textHeight(const QString& text) const = 0;

    virtual void line(double x1, double y1, double x2, double y2) = 0;
    // The picture stretched into the rectangle; source (picture pixels) picks a part of it.
    virtual void paintPicture(const ReportPicture& picture, double x, double y, double width, double height,
                              const QRectF& source = QRectF()) = 0;
    // The text with its top at the current position; then either x advances by its width
    // (stay on the line) or the position moves to the start of the next line.
    virtual void print(const QString& text, bool nextLine) = 0;
    // Only moves to the start of the next line.
    void newLine() { print(QString(), true); }
    virtual void newPage() = 0;
    // Ends the document and hands it to the printer (or closes the file).
    virtual void endDoc() = 0;
};

// The state every printer keeps the same way: font, position, line width, and the move
// after a text. Implementations add the page size, the measuring and the drawing.
class ReportPrinterBase : public ReportPrinter {
public:
    // A font change settles the advance of a text printed before it, which was measured
    // in the font it was printed in.
    void setFontName(const QString& name) override { settleX(); font_ = name; }
    QString fontName() const override { return font_; }
    void setFontSize(double points) override { settleX(); size_ = points; }
    double fontSize() const override { return size_; }
    void setFontBold(bool bold) override { settleX(); bold_ = bold; }
    bool fontBold() const override { return bold_; }
    void setFontItalic(bool italic) override { settleX(); italic_ = italic; }
    bool fontItalic() const override { return italic_; }
    void setCurrentX(double x) override { advance_.clear(); x_ = x; }
    double currentX() const override { settleX(); return x_; }
    void setCurrentY(double y) override { y_ = y; }
    double currentY() const override { return y_; }
    void setDrawWidth(int width) override { drawWidth_ = width < 1 ? 1 : width; }
    int drawWidth() const override { return drawWidth_; }

    void print(const QString& text, bool nextLine) override;
    void newPage() override;

protected:
    // Draws a text with its top left corner at (x, y) in the current font.
    virtual void drawText(double x, double y, const QString& text) = 0;
    // Starts the next page on the device.
    virtual void startPage() = 0;

private:
    // Measuring a text costs as much as drawing it, and most reports place the next text
    // themselves: the x advance of a text printed on the line is measured only when
    // something asks for the position.
    void settleX() const;

    QString font_ = QStringLiteral("Arial");
    double size_ = 10;
    bool bold_ = false;
    bool italic_ = false;
    mutable double x_ = 0;
    mutable QString advance_; // printed on the line, not yet added to x_
    double y_ = 0;
    int drawWidth_ = 1;
};
