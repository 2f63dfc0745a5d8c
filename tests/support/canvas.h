// A small 16-bit surface over memory of the test's own, with guard bytes before and
// after it and unused bytes behind every row, all of which drawing must leave alone.
#ifndef FLOOD_TESTS_CANVAS_H
#define FLOOD_TESTS_CANVAS_H

#include "display.h"

#include <string>
#include <vector>

struct Canvas {
    Canvas(int w, int h, int rowPadding = 6);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Every pixel to `Untouched`, every guard and padding byte to `Guard`.
    void Reset();
    Uint16 At(int x, int y) const;
    // Empty when no guard or padding byte changed; otherwise where one did.
    std::string GuardDamage() const;

    static constexpr Uint16 Untouched = 0x1234;
    static constexpr Uint8 Guard = 0xC3;
    static constexpr int GuardBytes = 64;

    int w;
    int h;
    int pitch;
    std::vector<Uint8> memory;
    SDL_Surface* surface;
};

bool SamePixels(const Canvas& a, const Canvas& b);
// The canvas as text, one character a pixel: '.' untouched, '#' `ink`, ' ' `back`, '?' other.
std::string Art(const Canvas& c, Uint16 ink, Uint16 back);

#endif
