#pragma once

#include <cstdint>
#include <vector>

namespace kv {

// Where the main window's paint handler draws, in twips on the window.

struct TwipsPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TwipsPoint &) const = default;
};

// The top-left corners of the skin tiles: a picture of w × h twips repeated from the window's
// top-left corner for x = 0, w, 2w, ... while x <= W and y = 0, h, 2h, ... while y <= H (W × H
// the window's outer size). The bounds are inclusive, so a window whose width is a multiple of
// w gets one more column starting exactly at its right edge. Column by column. A picture
// without area gives no tiles.
std::vector<TwipsPoint> skinTiles(int w, int h, int windowWidth, int windowHeight);

// One drawing step of the diamond emblem: a point (from == to, drawn) or a line from `from` to
// `to`, one pixel wide, in a colour written &H00BBGGRR.
struct EmblemStroke {
    std::uint32_t colour = 0;
    TwipsPoint from;
    TwipsPoint to;
    bool isPoint() const { return from == to; }
};

// The emblem, in drawing order: the blue hatched diamond with its streaks, the white right
// edges and streaks, the grey upper-left edge and the black three-line shadow. It occupies the
// box from (6340, 4200) to (6950, 4760).
const std::vector<EmblemStroke> &emblemStrokes();

} // namespace kv
