#pragma once
// Placement of the five home page tiles (Download, Open File, Settings; Manual, Products)
// in a right pane of the given size, all in twips.

#include <array>
#include <cstddef>
#include <vector>

struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};

enum HomeTile { TileDownload, TileOpenFile, TileSettings, TileManual, TileProducts };

std::array<TwipsRect, 5> HomeTileRects(double paneWidth, double paneHeight);

// Tiles the areas add beyond the five: rows of three under the block, at the same pitch,
// a row of fewer centred as the second row is.
std::vector<TwipsRect> ExtraTileRects(const std::array<TwipsRect, 5>& tiles, int count);
// The five tiles moved up so that they and the rows of count further tiles are centred in a
// pane of that height (or start at its top when they are higher): on a short screen the last
// row is not cut off by a block centred alone.
std::array<TwipsRect, 5> CentredWithExtraRows(std::array<TwipsRect, 5> tiles, int count, double paneHeight);
