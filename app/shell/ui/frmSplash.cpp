/*
 * Makes a frameless window of fixed size, centred on the primary screen if there is one, and on
 * each paint draws an SVG picture from the resources with the application's version over its
 * bottom right corner.
 */
#include "shell/ui/frmSplash.h"

#include "core/Twips.h"
#include "core/ui/Localise.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    // The size comes before the move below, which centres the window by its own rect.
    setFixedSize(TwipsToPixels(6750), TwipsToPixels(5025));
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    LocaliseForm(this, false);
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QSvgRenderer picture(QStringLiteral(":/tremora/splash.svg"));
    picture.render(&p, QRectF(QPointF(0, 0), picture.defaultSize()));
    if (QCoreApplication::applicationVersion().isEmpty())
        return;
    p.setPen(QColor(0xc9, 0xd8, 0xee));
    p.drawText(rect().adjusted(0, 0, -16, -12), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("Version ") + QCoreApplication::applicationVersion());
}
