/*
 * Computes where the main window's skin picture repeats and builds the line list for the emblem
 * drawn on it. Nothing is painted here: both results are plain data in twips for a paint handler
 * to walk through. The emblem is recorded through a small pen that remembers its colour and
 * position, so each step depends on the one before it and the order of calls is part of the shape.
 */
#include "settings/SkinLayout.h"

namespace kv {

std::vector<TwipsPoint> skinTiles(int w, int h, int windowWidth, int windowHeight)
{
    std::vector<TwipsPoint> tiles;
    // A zero step would keep the loops below from ever ending, so a picture without area leaves
    // here.
    if (w <= 0 || h <= 0)
        return tiles;
    for (int x = 0; x <= windowWidth; x += w)
        for (int y = 0; y <= windowHeight; y += h)
            tiles.push_back({x, y});
    return tiles;
}

namespace {

// Blue sits in the high byte and red in the low one, so 0xFF0000 is blue here, not red.
constexpr std::uint32_t kBlue = 0xFF0000; // palette 9
constexpr std::uint32_t kWhite = 0xFFFFFF; // palette 15
constexpr std::uint32_t kGrey = 0xC0C0C0; // palette 7
constexpr std::uint32_t kBlack = 0x000000; // palette 0

// Draws as the old forms toolkit does: a point also moves the drawing position there; a line
// goes from the drawing position by (dx, dy) and ends at the new drawing position.
class Pen {
public:
    explicit Pen(std::vector<EmblemStroke> &strokes)
        : m_strokes(strokes)
    {
    }
    void colour(std::uint32_t c) { m_colour = c; }
    void point(int x, int y)
    {
        m_at = {x, y};
        m_strokes.push_back({m_colour, m_at, m_at});
    }
    void lineBy(int dx, int dy)
    {
        const TwipsPoint to {m_at.x + dx, m_at.y + dy};
        // A line of no length draws nothing.
        if (!(to == m_at))
            m_strokes.push_back({m_colour, m_at, to});
        // The position moves even when nothing was drawn, so the next step starts from the right
        // place.
        m_at = to;
    }

private:
    std::vector<EmblemStroke> &m_strokes;
    std::uint32_t m_colour = 0;
    TwipsPoint m_at;
};

std::vector<EmblemStroke> drawEmblem()
{
    std::vector<EmblemStroke> strokes;
    Pen pen(strokes);
    pen.colour(kBlue);
    pen.point(6630, 4200);
    // The line comes before the point, so each row is drawn where the previous pass left the pen.
    // Pass k = 6 draws 6 twips left from (6620, 4200), and pass k = 276 draws its line at y =
    // 4470.
    for (int k = 0; k <= 276; k += 6) {
        pen.lineBy(-k, 0);
        pen.point(6620, 4200 + k);
    }
    pen.point(6630, 4470);
    for (int k = 0; k <= 280; k += 10) {
        pen.lineBy(k - 280, 0);
        pen.point(6620, 4470 + k);
    }
    pen.point(6630, 4200);
    for (int k = 0; k <= 280; k += 10) {
        pen.lineBy(k, 0);
        pen.point(6630, 4200 + k);
    }
    pen.point(6630, 4470);
    for (int k = 0; k <= 276; k += 6) {
        pen.lineBy(280 - k, 0);
        pen.point(6630, 4470 + k);
    }
    for (int i = 0; i <= 9; ++i) {
        pen.point(6630, 4250 + 45 * i);
        pen.lineBy(320, 0);
    }

    pen.colour(kWhite);
    pen.point(6630, 4200);
    pen.lineBy(280, 280);
    pen.point(6630, 4740);
    pen.lineBy(280, -280);
    for (int i = 0; i <= 9; ++i) {
        pen.point(6630, 4260 + 45 * i);
        pen.lineBy(320, 0);
    }

    pen.colour(kGrey);
    pen.point(6620, 4200);
    pen.lineBy(-270, 270);

    pen.colour(kBlack);
    for (const TwipsPoint start :
         {TwipsPoint {6630, 4740}, TwipsPoint {6630, 4750}, TwipsPoint {6620, 4760}}) {
        pen.point(start.x, start.y);
        pen.lineBy(-280, -280);
    }
    return strokes;
}

} // namespace

const std::vector<EmblemStroke> &emblemStrokes()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<EmblemStroke> strokes = drawEmblem();
    return strokes;
}

} // namespace kv
