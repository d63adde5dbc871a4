/*
 * Keeps the print position between texts and wraps an image as a picture that paints itself. print
 * leaves the width of a text on the line pending, and settleX adds it once the position is needed.
 */
#include "print/ReportPrinter.h"

#include <QPainter>

ReportPicture ReportPicture::FromImage(const QImage& image, const QString& name) {
    ReportPicture p;
    p.name = name;
    if (image.isNull())
        return p;
    p.size = image.size();
    p.paint = [image](QPainter& painter, const QRectF& target, const QRectF& source) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image, source.isEmpty() ? QRectF(image.rect()) : source);
        painter.restore();
    };
    return p;
}

void ReportPrinterBase::settleX() const {
    if (advance_.isEmpty())
        return;
    x_ += textWidth(advance_);
    advance_.clear();
}

void ReportPrinterBase::print(const QString& text, bool nextLine) {
    settleX();
    if (!text.isEmpty())
        drawText(x_, y_, text);
    if (nextLine) {
        y_ += textHeight(QStringLiteral("Xy"));
        x_ = 0;
    } else {
        advance_ = text;
    }
}

void ReportPrinterBase::newPage() {
    startPage();
    // A width still pending would otherwise shift the new page's first text right.
    advance_.clear();
    x_ = 0;
    y_ = 0;
}
