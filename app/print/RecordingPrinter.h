#pragma once
// A printer that draws nothing and keeps every call with its page, coordinates, font and
// text, for tests of the report layout. Text sizes come from a fixed rule so that
// positions are exact and independent of the fonts installed.

#include "print/ReportPrinter.h"

#include <QVector>

class RecordingPrinter : public ReportPrinterBase {
public:
    struct Entry {
        enum Kind { Text, Line, Picture, NewPage, EndDoc } kind = Text;
        int page = 1;
        double x = 0, y = 0;   // text: top left; line: start; picture: top left
        double x2 = 0, y2 = 0; // line: end; picture: width and height
        QString text;          // text; picture: its name
        QString font;
        double size = 0;
        bool bold = false;
        bool italic = false;
        int drawWidth = 1;
    };

    // Width and height of the printable area in portrait; landscape swaps them.
    RecordingPrinter(double portraitWidth = 19.0, double portraitHeight = 27.7);

    void setLandscape(bool landscape) override { landscape_ = landscape; }
    bool landscape() const override { return landscape_; }
    double scaleWidth() const override { return landscape_ ? h_ : w_; }
    double scaleHeight() const override { return landscape_ ? w_ : h_; }

    // Every character is 0.02 cm per point wide (0.2 cm at 10 points); a line is
    // 0.04 cm per point high (0.4 cm at 10 points).
    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

    void line(double x1, double y1, double x2, double y2) override;
    void paintPicture(const ReportPicture& picture, double x, double y, double width, double height,
                      const QRectF& source = QRectF()) override;
    void endDoc() override;

    QVector<Entry> entries;
    int page() const { return page_; }
    // The texts, in order, of a page (0: all pages).
    QVector<Entry> texts(int page = 0) const;

protected:
    void drawText(double x, double y, const QString& text) override;
    void startPage() override;

private:
    Entry make(Entry::Kind kind) const;
    double w_, h_;
    bool landscape_ = false;
    int page_ = 1;
};
