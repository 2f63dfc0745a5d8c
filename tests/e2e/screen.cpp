/*
 * Turns captures of the demo's window into numbers and decides when the picture is final. Pixels
 * are sorted into inks, ReadOverlay makes characters of the black and white ones, and Parse takes
 * the figures out of the three lines. WaitForFinalFrame runs this chain on each full-width capture
 * and compares the capture with the one before.
 */
#include "screen.h"

#include "overlay_reader.h"

#include <cctype>
#include <chrono>
#include <thread>

namespace {

constexpr int FullWidth = 800;
constexpr int FloodTimeoutMs = 180000;
constexpr int SettleMs = 600;  // a running flood changes the picture far faster

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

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
    std::size_t end = *at + (*at < line.size() && line[*at] == '-');
    const std::size_t digits = end;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
        ++end;
    // No digits, a lone '-' included, is no number. Up to 18 digits fit a long long, so std::stoll
    // cannot overflow and throw.
    if (end == digits || end - digits > 18)
        return false;
    *value = std::stoll(line.substr(*at, end - *at));
    *at = end;
    return true;
}

}  // namespace

Ink Classify(const Rgb& p)
{
    // 224 and above is high, 31 and below is low: (240, 10, 0) is Red, while (200, 0, 0) is Other.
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

std::vector<std::string> ReadText(const Capture& c)
{
    return ReadOverlay([&c](int x, int y) {
        const Ink ink = Classify(c.At(x, y));
        return ink == Ink::White ? Tone::Ink : ink == Ink::Black ? Tone::Background : Tone::Other;
    });
}

Statistics Parse(const std::vector<std::string>& lines)
{
    // Behind a line that shrank, the cells of a longer one stay: only the prefix counts.
    Statistics s;
    std::size_t a = 0, b = 0, c = 0;
    // Needs three lines. The first failed step ends the chain, so `read` is true only when each
    // field was found in order, the first line reading like "Thread:12 (340) ".
    s.read = Literal(lines[0], &a, "Thread:") && Number(lines[0], &a, &s.frontier) && Literal(lines[0], &a, " (") &&
             Number(lines[0], &a, &s.largest) && Literal(lines[0], &a, ") ") &&
             Literal(lines[1], &b, "Cases :") && Number(lines[1], &b, &s.cases) &&
             Literal(lines[2], &c, "Time  :") && Number(lines[2], &c, &s.ms) && Literal(lines[2], &c, " ms");
    return s;
}

Capture WaitForFinalFrame(Window window, std::vector<Statistics>* seen)
{
    Capture last = Grab(window);
    int unchanged = 0;
    for (int waited = 0; waited < FloodTimeoutMs; waited += GrabEveryMs) {
        Sleep(GrabEveryMs);
        Capture now = Grab(window);
        // A capture of another width takes no part: `last` and the count stay as they were.
        if (now.w != FullWidth)
            continue;
        const Statistics s = Parse(ReadText(now));
        if (s.read)
            seen->push_back(s);
        unchanged = now == last ? unchanged + 1 : 0;
        // 600 / 100: the sixth unchanged grab in a row ends the wait; one changed picture starts
        // the count again.
        if (unchanged * GrabEveryMs >= SettleMs)
            return now;
        last = std::move(now);
    }
    return {};
}
