/*
 * Plots single pixels on the window surface, which starts out null.
 */
#include "display.h"

SDL_Surface* Screen = nullptr;

void Point(int x, int y, int r, int g, int b)
{
    WritePixel(Screen, x, y, r, g, b);
}
