#include "shell/HomeLayout.h"

namespace {
constexpr double kTileWidth = 3300, kTileHeight = 1755;
constexpr double kRowPitch = 1930.5, kColumnPitch = 3630;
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
