/*
 * Loads and saves captures, sorts their pixels into a few colours and reads the tests' evidence
 * from those. The readings rest on Classify: ReadText turns colours into tones for the overlay
 * reader, whose lines Parse splits into numbers, Summarise counts colours and joins blue regions,
 * and FindPicture looks for red. A desktop capture goes through CutPicture first, since ReadText
 * and Summarise take pixel (0, 0) as the picture's corner. A failed load, search or parse comes
 * back as an empty or unmarked result, not as an error.
 */
#include "picture.h"

#include "overlay_reader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

bool operator==(const Capture& a, const Capture& b)
{
    // The sizes are compared first, so that memcmp runs only when both captures have the same
    // number of pixels to read.
    return a.w == b.w && a.h == b.h &&
           std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(Rgb)) == 0;
}

void SavePpm(const Capture& capture, const std::string& path)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return;
    std::fprintf(out, "P6\n%d %d\n255\n", capture.w, capture.h);
    std::fwrite(capture.pixels.data(), sizeof(Rgb), capture.pixels.size(), out);
    std::fclose(out);
}

Capture LoadPpm(const std::string& path)
{
    Capture capture;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return capture;
    int w = 0;
    int h = 0;
    int maximum = 0;
    // The one blank after the maximum ends the header.
    if (std::fscanf(in, "P6 %d %d %d", &w, &h, &maximum) == 3 && maximum == UCHAR_MAX && w > 0 && h > 0 &&
        std::isspace(std::fgetc(in))) {
        capture.pixels.resize(static_cast<std::size_t>(w) * h);
        if (std::fread(capture.pixels.data(), sizeof(Rgb), capture.pixels.size(), in) == capture.pixels.size()) {
            // The size is set only once every pixel has been read, so a truncated file leaves w at
            // 0.
            capture.w = w;
            capture.h = h;
        } else {
            capture.pixels.clear();
        }
    }
    std::fclose(in);
    return capture;
}

// ---- colours -------------------------------------------------------------------------
Ink Classify(const Rgb& p)
{
    // A full 5-bit component widens to 248 or 255 depending on the method, and both pass 0xE0
    // (224). A component from 32 to 223 is neither high nor low, which makes the pixel Other.
    const auto high = [](std::uint8_t v) { return v >= 0xE0; };
    const auto low = [](std::uint8_t v) { return v <= 0x1F; };
    if (high(p.r) && low(p.g) && low(p.b))
        return Ink::Red;
    if (low(p.r) && low(p.g) && high(p.b))
        return Ink::Blue;
    if (low(p.r) && low(p.g) && low(p.b))
        return Ink::Black;
    if (high(p.r) && high(p.g) && high(p.b))
        return Ink::White;
    return Ink::Other;
}

// ---- the overlay ---------------------------------------------------------------------
std::vector<std::string> ReadText(const Capture& c)
{
    return ReadOverlay([&c](int x, int y) {
        const Ink ink = Classify(c.At(x, y));
        return ink == Ink::White ? Tone::Ink : ink == Ink::Black ? Tone::Background : Tone::Other;
    });
}

namespace {

// Reads the literal `text` at `at`, then moves past it.
bool Literal(const std::string& line, std::size_t* at, const char* text)
{
    const std::string want(text);
    if (line.compare(*at, want.size(), want) != 0)
        return false;
    *at += want.size();
    return true;
}

// Reads a signed decimal number at `at`, then moves past it.
bool Number(const std::string& line, std::size_t* at, long long* value)
{
    // A minus sign belongs to the number but not to its digits: for "-12 ms" read from 0, digits
    // is 1 and end stops at 3.
    std::size_t end = *at + (*at < line.size() && line[*at] == '-');
    const std::size_t digits = end;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
        ++end;
    // Eighteen digits fit a long long, so stoll cannot go out of range.
    if (end == digits || end - digits > 18)
        return false;
    *value = std::stoll(line.substr(*at, end - *at));
    *at = end;
    return true;
}

}  // namespace

Statistics Parse(const std::vector<std::string>& lines)
{
    // Behind a line that shrank, the cells of a longer one stay: only the prefix counts.
    Statistics s;
    std::size_t a = 0, b = 0, c = 0;
    // The chain stops at the first mismatch: fields before it keep what was read, those after it
    // stay 0. "Thread:12 (345) " gives frontier 12 and largest 345. The caller must pass at least
    // three lines.
    s.read = Literal(lines[0], &a, "Thread:") && Number(lines[0], &a, &s.frontier) && Literal(lines[0], &a, " (") &&
             Number(lines[0], &a, &s.largest) && Literal(lines[0], &a, ") ") &&
             Literal(lines[1], &b, "Cases :") && Number(lines[1], &b, &s.cases) &&
             Literal(lines[2], &c, "Time  :") && Number(lines[2], &c, &s.ms) && Literal(lines[2], &c, " ms");
    return s;
}

// ---- the picture as a whole ----------------------------------------------------------
PictureSummary Summarise(const Capture& c)
{
    PictureSummary p;
    const auto index = [&c](int x, int y) { return static_cast<std::size_t>(y) * c.w + x; };
    const auto inside = [&c](int x, int y) { return x >= 0 && x < c.w && y >= 0 && y < c.h; };
    // An overlay pixel is crossed whatever its colour, so blue areas that touch the overlay at
    // different places count as one component.
    const auto passable = [&](int x, int y) { return Classify(c.At(x, y)) == Ink::Blue || InOverlay(x, y); };
    std::vector<char> seen(c.pixels.size(), 0);
    std::vector<std::size_t> todo;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const Ink ink = Classify(c.At(x, y));
            p.red += ink == Ink::Red;
            p.blue += ink == Ink::Blue;
            if (InOverlay(x, y))
                p.hidden += ink != Ink::Red && ink != Ink::Blue;
            else
                p.strange += ink != Ink::Red && ink != Ink::Blue && ink != Ink::Black;
            p.whiteOnTheEdge += (x == 0 || y == 0) && ink == Ink::White;
            if (ink != Ink::Blue)
                continue;
            // This counts pairs, not pixels: one black pixel between two blue ones adds 2.
            const int around[][2] = {{x, y - 1}, {x, y + 1}, {x + 1, y}, {x - 1, y}};
            for (const auto& n : around)
                if (inside(n[0], n[1]) && !InOverlay(n[0], n[1]) && Classify(c.At(n[0], n[1])) == Ink::Black)
                    ++p.openEdges;
            // A blue pixel already reached belongs to a component counted earlier; an unseen one
            // starts a new component.
            if (seen[index(x, y)])
                continue;
            ++p.blueComponents;
            todo.assign(1, index(x, y));
            seen[index(x, y)] = 1;
            while (!todo.empty()) {
                // Undoes index: in a picture 800 wide, 1605 is x 5, y 2.
                const int ax = static_cast<int>(todo.back() % c.w);
                const int ay = static_cast<int>(todo.back() / c.w);
                todo.pop_back();
                const int next[][2] = {{ax, ay - 1}, {ax, ay + 1}, {ax + 1, ay}, {ax - 1, ay}};
                for (const auto& n : next)
                    if (inside(n[0], n[1]) && !seen[index(n[0], n[1])] && passable(n[0], n[1])) {
                        // Marking on push rather than on pop keeps a pixel from entering the stack
                        // twice.
                        seen[index(n[0], n[1])] = 1;
                        todo.push_back(index(n[0], n[1]));
                    }
            }
        }
    return p;
}

// ---- the picture on a desktop ----------------------------------------------------------
Placed FindPicture(const Capture& desktop)
{
    // The bounds start inverted so that the first red pixel sets all four; right stays -1 when
    // there is none.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < desktop.h; ++y)
        for (int x = 0; x < desktop.w; ++x)
            if (Classify(desktop.At(x, y)) == Ink::Red) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Placed placed;
    if (right < 0)
        return placed;
    placed.x = left;
    placed.y = top;
    // Both bounds are inclusive, hence the 1: columns 100 to 899 make 800.
    placed.w = right - left + 1;
    placed.h = bottom - top + 1;
    // Red elsewhere on the desktop widens the bounds, and the picture then counts as not found.
    placed.found = placed.w == PictureWidth && placed.h == PictureHeight;
    return placed;
}

Capture CutPicture(const Capture& desktop)
{
    const Placed at = FindPicture(desktop);
    Capture picture;
    if (!at.found)
        return picture;
    picture.w = PictureWidth;
    picture.h = PictureHeight;
    picture.pixels.reserve(static_cast<std::size_t>(PictureWidth) * PictureHeight);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            picture.pixels.push_back(desktop.At(at.x + x, at.y + y));
    return picture;
}
