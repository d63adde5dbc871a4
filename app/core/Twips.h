#pragma once
// Screen measures are kept in twips (1/1440 inch); widgets are laid out at 96 dpi.

constexpr double kTwipsPerPixel = 15.0;
constexpr int TwipsToPixels(double twips) { return static_cast<int>(twips / kTwipsPerPixel + 0.5); }
constexpr double PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }
