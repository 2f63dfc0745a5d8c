// sdltext — strings drawn into a 16-bit SDL surface with the built-in 6 x 9 bitmap font.
//
// The font has 73 glyphs (space, ( ) * + , - . / : ; digits, A-Z, a-z); every other
// code, 128-255 included, draws as a block of background colour.
//
//   SDLText(s, text, area, scale, fg, bg)
//       lays `text` out in character cells of (6 x scale) x (9 x scale) pixels, both
//       truncated, starting at (area.x, area.y). The area's w and h only fix the last
//       column (w / column pitch) and the last row (h / line pitch): a row holds last
//       column + 1 characters and the text at most last row + 1 rows. Rows break at line
//       feeds and when full (a line feed at a full row breaks once); what passes the last
//       row is dropped. The glyph table is rebuilt first, on every call. A scale whose
//       column pitch is under one pixel (NaN included) draws nothing.
//   SDLTextCarac(s, c, x, y, scale, fg, bg)
//       paints the whole glyph block of `c` (its code taken unsigned) with its top-left
//       corner at (x, y): pixel (j, i) of the block, 0 <= j < 6 x scale and
//       0 <= i < 9 x scale, samples glyph row trunc(i / scale) and column trunc(j / scale),
//       all in double precision. Ink pixels take `fg`, all others `bg`.
//   SDLTextPoint(s, x, y, colour)
//       writes one pixel, addressed as Point addresses Screen, if 0 < x < s->w and
//       0 < y < s->h; column 0 and row 0 are never written.
//   SDLTextInit()
//       copies the font's rows, as strings, into TableCar; other entries stay zero.
//
// Colour components count modulo 256. Any area is accepted: no arithmetic overflows and
// only the part of a cell that can land on the surface costs time. The caller holds the
// surface lock where SDL_MUSTLOCK asks for it; nothing here locks or allocates.
#ifndef FLOOD_SDLTEXT_H
#define FLOOD_SDLTEXT_H

#include "display.h"

// ---- constants -------------------------------------------------------------------
constexpr int GlyphCodes = 256;
constexpr int GlyphRows = 9;
constexpr int GlyphColumns = 6;
constexpr int GlyphRowBytes = GlyphColumns + 1;  // the row as a string
constexpr char GlyphInk = '1';

// ---- types -----------------------------------------------------------------------
struct _rect {
    int x;
    int y;
    int w;
    int h;
};

struct _color {
    int r;
    int g;
    int b;
};

// ---- globals ---------------------------------------------------------------------
extern char TableCar[GlyphCodes][GlyphRows][GlyphRowBytes];

// ---- functions -------------------------------------------------------------------
void SDLTextInit();
void SDLText(SDL_Surface* surface, char* text, _rect area, float scale, _color top, _color back);
void SDLTextCarac(SDL_Surface* surface, char c, int x, int y, float scale, _color top, _color back);
void SDLTextPoint(SDL_Surface* surface, int x, int y, _color colour);

#endif
