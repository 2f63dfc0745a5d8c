/*
 * Backs a 16-bit SDL surface with a buffer the canvas owns, so that stray writes can be found.
 * Reset fills the buffer with known values before drawing. Afterwards GuardDamage searches the
 * bytes outside the pixels, while At, SamePixels and Art read the pixels.
 */
#include "canvas.h"

#include "surface.h"

#include <cstdlib>
#include <cstring>

Canvas::Canvas(int width, int height, int rowPadding)
    : w(width), h(height), pitch(2 * width + rowPadding),
      memory(static_cast<std::size_t>(2 * GuardBytes + pitch * height)), surface(nullptr)
{
    // SDL draws straight into `memory` without owning it, so the vector must not reallocate while
    // the surface exists.
    surface = SDL_CreateRGBSurfaceFrom(memory.data() + GuardBytes, w, h, ScreenDepth, pitch, RedMask, GreenMask,
                                       BlueMask, 0);
    if (surface == nullptr)
        std::abort();
    Reset();
}

Canvas::~Canvas()
{
    SDL_FreeSurface(surface);
}

void Canvas::Reset()
{
    std::memset(memory.data(), Guard, memory.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(memory.data() + GuardBytes + y * pitch + 2 * x, &Untouched, sizeof Untouched);
}

Uint16 Canvas::At(int x, int y) const
{
    Uint16 value;
    std::memcpy(&value, memory.data() + GuardBytes + y * pitch + 2 * x, sizeof value);
    return value;
}

std::string Canvas::GuardDamage() const
{
    const int size = static_cast<int>(memory.size());
    for (int i = 0; i < size; ++i) {
        const int offset = i - GuardBytes;
        // With w = 10 and 6 padding bytes the pitch is 26: offset 45 leaves 19, a pixel byte, and
        // 46 leaves 20, padding. Negative offsets, the front guard, are excluded first because
        // their remainders would also be below 2 * w.
        const bool inPixels = offset >= 0 && offset < pitch * h && offset % pitch < 2 * w;
        if (!inPixels && memory[i] != Guard)
            return "byte " + std::to_string(offset) + " from the first pixel changed";
    }
    return "";
}

bool SamePixels(const Canvas& a, const Canvas& b)
{
    if (a.w != b.w || a.h != b.h)
        return false;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

std::string Art(const Canvas& c, Uint16 ink, Uint16 back)
{
    std::string art = "\n";
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            const Uint16 v = c.At(x, y);
            art += v == Canvas::Untouched ? '.' : v == ink ? '#' : v == back ? ' ' : '?';
        }
        art += '\n';
    }
    return art;
}
