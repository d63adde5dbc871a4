/*
 * Converts between twips and pixels using one shared scale, which stands at 15 twips per pixel
 * (1440 / 96) until a screen DPI is set.
 */
#include "core/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {
constexpr double kTwipsPerInch = 1440;
constexpr double kDefaultDpi = 96;
// Set once at start-up, read by every conversion.
double twipsPerPixel = kTwipsPerInch / kDefaultDpi;
} // namespace

// A zero or negative DPI counts as 96, which also avoids dividing by zero.
double TwipsPerPixelForDpi(double dpi) { return kTwipsPerInch / (dpi > 0 ? dpi : kDefaultDpi); }

void SetScreenDpi(double dpi) { twipsPerPixel = TwipsPerPixelForDpi(dpi); }

void SetScreenDpiFromPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    SetScreenDpi(screen ? screen->logicalDotsPerInch() : kDefaultDpi);
}

double TwipsPerPixel() { return twipsPerPixel; }

// Halves round upwards, below zero too: at 15 twips per pixel, 22.5 gives 2 and -22.5 gives -1.
int TwipsToPixels(double twips) { return static_cast<int>(std::floor(twips / twipsPerPixel + 0.5)); }

double PixelsToTwips(int pixels) { return pixels * twipsPerPixel; }
