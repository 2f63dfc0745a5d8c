#include "sdltext.h"

#include <algorithm>
#include <cmath>

// ---- constants -------------------------------------------------------------------
static constexpr char LineFeed = '\n';

// Every pitch beyond the widest int-sized area acts alike (the area holds one column or
// one row), so larger pitches are held at this bound to stay integers.
static constexpr double PitchBound = 4294967296.0;

// ---- functions -------------------------------------------------------------------
void SDLTextPoint(SDL_Surface* surface, int x, int y, _color colour)
{
    if (x > 0 && x < surface->w && y > 0 && y < surface->h)
        WritePixel(surface, x, y, colour.r, colour.g, colour.b);
}

// The first block offset whose glyph sample trunc(offset / scale) reaches `sample`, or
// `limit` if none below it does. Found with the same double-precision quotient the
// sampling rule uses, so a run of offsets between two edges samples one glyph pixel.
static long long SampleEdge(int sample, double scale, long long limit)
{
    const double guess = std::ceil(sample * scale);
    if (!(guess < static_cast<double>(limit)))
        return limit;
    long long edge = static_cast<long long>(guess);
    while (edge > 0 && static_cast<long long>(static_cast<double>(edge - 1) / scale) >= sample)
        --edge;
    while (edge < limit && static_cast<long long>(static_cast<double>(edge) / scale) < sample)
        ++edge;
    return edge;
}

// Paints the glyph block with its corner at (x, y), visiting only the offsets that can
// pass SDLTextPoint's clip, so a huge block costs no more than the surface it covers.
// Each pixel row is painted as up to six runs, one per glyph column.
static void DrawBlock(SDL_Surface* surface, unsigned char code, long long x, long long y, double scale,
                      _color top, _color back)
{
    const double width = GlyphColumns * scale;
    const double height = GlyphRows * scale;
    const long long firstJ = std::max(0LL, 1 - x);
    const long long firstI = std::max(0LL, 1 - y);
    const long long endI = surface->h - y;
    // One past the last column offset inside both the block and the surface.
    long long endJ = surface->w - x;
    if (static_cast<double>(endJ) > width)
        endJ = static_cast<long long>(std::ceil(width));
    if (firstJ >= endJ)
        return;
    long long edges[GlyphColumns + 1];
    for (int k = 0; k <= GlyphColumns; ++k)
        edges[k] = k == 0 ? 0 : SampleEdge(k, scale, endJ);
    const _color colours[2] = {back, top};
    for (long long i = firstI; i < endI && static_cast<double>(i) < height; ++i) {
        const char* glyphRow = TableCar[code][static_cast<int>(static_cast<double>(i) / scale)];
        const int py = static_cast<int>(y + i);
        for (int k = 0; k < GlyphColumns; ++k) {
            const _color colour = colours[glyphRow[k] == GlyphInk];
            const int end = static_cast<int>(x + edges[k + 1]);
            for (int px = static_cast<int>(x + std::max(firstJ, edges[k])); px < end; ++px)
                SDLTextPoint(surface, px, py, colour);
        }
    }
}

void SDLTextCarac(SDL_Surface* surface, char c, int x, int y, float scale, _color top, _color back)
{
    DrawBlock(surface, static_cast<unsigned char>(c), x, y, scale, top, back);
}

static long long Pitch(double cellSize)
{
    return static_cast<long long>(std::min(std::trunc(cellSize), PitchBound));
}

void SDLText(SDL_Surface* surface, char* text, _rect area, float scale, _color top, _color back)
{
    SDLTextInit();
    const double s = scale;
    if (!(GlyphColumns * s >= 1.0))
        return;
    const long long columnPitch = Pitch(GlyphColumns * s);
    const long long linePitch = Pitch(GlyphRows * s);
    const long long lastColumn = area.w / columnPitch;
    const long long lastRow = area.h / linePitch;

    long long column = -1;  // nothing on the row yet
    long long row = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        char c = *at;
        if (c == LineFeed || column + 1 > lastColumn) {
            for (;;) {
                if (row + 1 > lastRow)
                    return;
                ++row;
                column = 0;
                if (c != LineFeed)
                    break;
                c = *++at;
                if (c == '\0')
                    return;
                if (c != LineFeed)
                    break;
            }
        } else {
            ++column;
        }
        // Past the right or bottom edge nothing lands; before them the corner fits an int.
        const long long x = area.x + column * columnPitch;
        const long long y = area.y + row * linePitch;
        if (x < surface->w && y < surface->h)
            SDLTextCarac(surface, c, static_cast<int>(x), static_cast<int>(y), scale, top, back);
    }
}
