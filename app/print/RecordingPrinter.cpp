/*
 * Appends an entry to one list for each text, line, picture, page change and document end, in call
 * order. make stamps it with the page, font and line width in force at that moment. The base class
 * keeps the position and calls drawText and startPage here, so an empty text leaves no entry.
 */
#include "print/RecordingPrinter.h"

RecordingPrinter::RecordingPrinter(double portraitWidth, double portraitHeight) : w_(portraitWidth), h_(portraitHeight) {}

double RecordingPrinter::textWidth(const QString& text) const { return 0.02 * fontSize() * text.size(); }
double RecordingPrinter::textHeight(const QString&) const { return 0.04 * fontSize(); }

RecordingPrinter::Entry RecordingPrinter::make(Entry::Kind kind) const {
    Entry e;
    e.kind = kind;
    e.page = page_;
    e.font = fontName();
    e.size = fontSize();
    e.bold = fontBold();
    e.italic = fontItalic();
    e.drawWidth = drawWidth();
    return e;
}

void RecordingPrinter::drawText(double x, double y, const QString& text) {
    Entry e = make(Entry::Text);
    e.x = x;
    e.y = y;
    e.text = text;
    entries << e;
}

void RecordingPrinter::line(double x1, double y1, double x2, double y2) {
    Entry e = make(Entry::Line);
    e.x = x1;
    e.y = y1;
    e.x2 = x2;
    e.y2 = y2;
    entries << e;
}

// The source rectangle is not kept: a part of a picture is recorded like the whole.
void RecordingPrinter::paintPicture(const ReportPicture& picture, double x, double y, double width, double height,
                                    const QRectF&) {
    Entry e = make(Entry::Picture);
    e.x = x;
    e.y = y;
    e.x2 = width;
    e.y2 = height;
    e.text = picture.name;
    entries << e;
}

void RecordingPrinter::startPage() {
    // Recorded before the count goes up, so the first break carries page 1.
    entries << make(Entry::NewPage);
    ++page_;
}

void RecordingPrinter::endDoc() { entries << make(Entry::EndDoc); }

QVector<RecordingPrinter::Entry> RecordingPrinter::texts(int page) const {
    QVector<Entry> out;
    for (const Entry& e : entries)
        if (e.kind == Entry::Text && (page == 0 || e.page == page))
            out << e;
    return out;
}
