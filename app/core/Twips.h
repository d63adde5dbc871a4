#pragma once
// Screen measures are kept in twips (1/1440 inch). A logical pixel is 1440 / logical dpi
// twips (15 at 96 dpi); the program takes the primary screen's logical dpi once at
// start-up, before any window is built. Qt scales logical pixels to device pixels itself.

// Twips per pixel at a logical dpi; 96 dpi when the dpi is not positive (no screen).
double TwipsPerPixelForDpi(double dpi);
void SetScreenDpi(double dpi);
// The primary screen's logical dpi, or 96 without a screen.
void SetScreenDpiFromPrimaryScreen();
double TwipsPerPixel();

int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);
