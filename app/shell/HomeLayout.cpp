/*
 * Computes tile rectangles for the home page, without widgets. HomeTileRects centres the block of
 * five; with extra tiles, CentredWithExtraRows moves that result vertically first and
 * ExtraTileRects then hangs the further rows under it, so the order matters.
 */
#include "shell/HomeLayout.h"

#include <algorithm>

namespace {
constexpr double kTileWidth = 3300, kTileHeight = 1755;
constexpr double kRowPitch = 1930.5, kColumnPitch = 3630;
// Half the column pitch, which centres a row one tile shorter.
constexpr double kSecondRowShift = 1815;
// The block is centred only once the pane is larger than the block itself.
constexpr double kBlockHeight = 3685.5, kBlockWidth = 10560;
} // namespace

std::array<TwipsRect, 5> HomeTileRects(double paneWidth, double paneHeight) {
    const double dx = paneWidth > kBlockWidth ? (paneWidth - kBlockWidth) / 2 : 0;
    const double dy = paneHeight > kBlockHeight ? (paneHeight - kBlockHeight) / 2 : 0;
    std::array<TwipsRect, 5> r;
    for (int i = 0; i < 3; ++i)
        r[static_cast<size_t>(i)] = {dx + i * kColumnPitch, dy, kTileWidth, kTileHeight};
    for (int i = 0; i < 2; ++i)
        r[static_cast<size_t>(3 + i)] = {dx + kSecondRowShift + i * kColumnPitch, dy + kRowPitch, kTileWidth,
                                         kTileHeight};
    return r;
}

std::vector<TwipsRect> ExtraTileRects(const std::array<TwipsRect, 5>& tiles, int count) {
    std::vector<TwipsRect> r;
    const double left = tiles[TileDownload].left, top = tiles[TileManual].top;
    for (int i = 0; i < count; ++i) {
        // With count 4, tile 3 is alone in row 2: inRow is 1 and the shift 3630, the middle
        // column.
        const int row = i / 3 + 1, inRow = std::min(3, count - (i / 3) * 3);
        const double shift = (3 - inRow) * kSecondRowShift;
        r.push_back({left + shift + (i % 3) * kColumnPitch, top + row * kRowPitch, kTileWidth, kTileHeight});
    }
    return r;
}

std::array<TwipsRect, 5> CentredWithExtraRows(std::array<TwipsRect, 5> tiles, int count, double paneHeight) {
    // Rounds up: 4 tiles need 2 rows.
    const int rows = (count + 2) / 3;
    const double total = kBlockHeight + rows * kRowPitch;
    const double top = paneHeight > total ? (paneHeight - total) / 2 : 0;
    // Measured from the tiles' present top, so an earlier centring is cancelled, not added to.
    const double shift = top - tiles[TileDownload].top;
    for (TwipsRect& t : tiles)
        t.top += shift;
    return tiles;
}
