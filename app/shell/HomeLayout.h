#pragma once
// Placement of the five home page tiles (Download, Open File, Settings; Manual, Products)
// in a right pane of the given size, all in twips.

#include <array>
#include <cstddef>

struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};

enum HomeTile { TileDownload, TileOpenFile, TileSettings, TileManual, TileProducts };

std::array<TwipsRect, 5> HomeTileRects(double paneWidth, double paneHeight);
