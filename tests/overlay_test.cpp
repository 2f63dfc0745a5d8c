// The statistics overlay: its settings, its text in the cases that matter, what every
// flip shows, and when it is drawn. Runs on the dummy video driver's window surface; the
// SDL spy watches the flips.
#include "driver.h"
#include "grid_art.h"
#include "overlay.h"
#include "overlay_reader.h"
#include "sdl_spy.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test sets up counters, either by drawing a map and calling InitCounters and Propa or by
// assigning them, lets FrameLoop or DrawOverlay draw, then compares Text with the lines read back
// from the pixels. The window is opened once for the suite, so SetUp clears the spy, the surface
// and Text to keep one test's drawing out of the next.
class Overlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(OpenScreen()); }
    void SetUp() override
    {
        ResetSpy();
        // Pitch times height also covers padding at the row ends, which width times pixel size
        // would miss.
        std::memset(Screen->pixels, 0, static_cast<std::size_t>(Screen->pitch) * Screen->h);
        std::memset(Text, 0, sizeof Text);
    }
};

// Compares raw pixel values with white and black mapped to the surface's own format; any other
// colour is Other, so a coloured cell is not taken for background.
Tone ToneAt(int x, int y)
{
    const Uint16 v = PixelValue(Screen, x, y);
    return v == Mapped(Screen, 255, 255, 255) ? Tone::Ink : v == Mapped(Screen, 0, 0, 0) ? Tone::Background : Tone::Other;
}

std::vector<std::string> Lines()
{
    return ReadOverlay(ToneAt);
}

TEST_F(Overlay, SettingsComeFromTheWindow)
{
    EXPECT_EQ(Zone.x, 1);
    EXPECT_EQ(Zone.y, 1);
    EXPECT_EQ(Zone.w, 800);
    EXPECT_EQ(Zone.h, 600);
    EXPECT_EQ(Top.r, 255);
    EXPECT_EQ(Top.g, 255);
    EXPECT_EQ(Top.b, 255);
    EXPECT_EQ(Back.r, 0);
    EXPECT_EQ(Back.g, 0);
    EXPECT_EQ(Back.b, 0);
}

// With no free neighbour the start is the only cell filled, yet its own generation still takes one
// frame.
TEST_F(Overlay, AnIsolatedStartShowsOneFrameOfZeros)
{
    _vecteur start = DrawMap(300, 300, WalledInStart);
    InitCounters();
    const long long startInstant = ClockMs();
    Propa(&start);
    ASSERT_EQ(FrameLoop(startInstant), 1);
    const std::string text = Text;
    const std::string head = "Thread:0 (0) \nCases :1\nTime  :";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // The elapsed time varies, so only its digits are cut out, between the head and the three
    // characters of " ms".
    const std::string ms = text.substr(head.size(), text.size() - head.size() - 3);
    ASSERT_FALSE(ms.empty());
    EXPECT_EQ(ms.find_first_not_of("0123456789"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), " ms");
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines[0].substr(0, 13), "Thread:0 (0) ");
    EXPECT_EQ(lines[1].substr(0, 8), "Cases :1");
    EXPECT_EQ(lines[2].substr(0, 10 + ms.size()), "Time  :" + ms + " ms");
}

// One pass by hand, without FrameLoop: the start's 4 neighbours are filled, making 5 cells and a
// largest generation of 4, and the 8 cells two steps away are queued.
TEST_F(Overlay, TheFirstFrameCountsGenerationTwoAndFiveCells)
{
    _vecteur start = DrawMap(300, 300, {".....", ".....", "..S..", ".....", "....."});
    InitCounters();
    const long long startInstant = ClockMs();
    Propa(&start);
    PropaGeneration(BeginPass());
    DrawOverlay(startInstant);
    EXPECT_EQ(std::string(Text).substr(0, 23), "Thread:8 (4) \nCases :5\n");
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines[0].substr(0, 13), "Thread:8 (4) ");
    EXPECT_EQ(lines[1].substr(0, 8), "Cases :5");
}

// ---- frame by frame ------------------------------------------------------------------------
// The sizes of the generations of a hand-drawn map, the start's first, by a breadth-first
// walk over the map's own text.
std::vector<int> GenerationSizes(const std::vector<std::string>& map)
{
    std::vector<std::string> seen = map;
    std::vector<std::pair<int, int>> generation;
    for (int y = 0; y < static_cast<int>(map.size()); ++y)
        for (int x = 0; x < static_cast<int>(map[y].size()); ++x)
            if (map[y][x] == 'S')
                generation.push_back({x, y});
    std::vector<int> sizes;
    for (auto& [x, y] : generation)
        seen[y][x] = '#';
    while (!generation.empty()) {
        sizes.push_back(static_cast<int>(generation.size()));
        std::vector<std::pair<int, int>> next;
        for (const auto& [x, y] : generation) {
            const std::pair<int, int> around[] = {{x, y - 1}, {x, y + 1}, {x + 1, y}, {x - 1, y}};
            // The bounds are tested before the character is read, against each row's own length.
            for (const auto& [nx, ny] : around)
                if (ny >= 0 && ny < static_cast<int>(seen.size()) && nx >= 0 &&
                    nx < static_cast<int>(seen[ny].size()) && seen[ny][nx] == '.') {
                    // Marked when queued, not when visited, so a cell reached from two sides
                    // counts once. In the map of the flip test, column 5 of row 2 is reached from
                    // both cells of generation 6.
                    seen[ny][nx] = '#';
                    next.push_back({nx, ny});
                }
        }
        generation.swap(next);
    }
    return sizes;
}

struct Shown {
    std::string text;
    std::vector<std::string> lines;  // read back from the surface
};

// Frame k processes generation k and queues generation k + 1: its overlay shows the size
// of k + 1, the largest of 1..k and the cells of 0..k, as the surface holds it at the flip.
TEST_F(Overlay, EveryFlipShowsTheStatisticsOfItsOwnPass)
{
    const std::vector<std::string> map = {"S.....#...", ".####.#.#.", "......#.#.", "####.....#", "....#.#..."};
    const std::vector<int> sizes = GenerationSizes(map);
    _vecteur start = DrawMap(300, 300, map);
    InitCounters();
    Propa(&start);
    std::vector<Shown> flips;
    // Copied at each flip, because the next frame draws over both Text and the surface.
    Spy.onFlip = [&flips] { flips.push_back({Text, Lines()}); };
    ASSERT_EQ(FrameLoop(ClockMs()), static_cast<int>(sizes.size())) << Picture(298, 298, 14, 9);
    ASSERT_EQ(flips.size(), sizes.size());

    // Past the last generation the size is 0: the last frame queues nothing, and k + 1 runs beyond
    // the end of sizes.
    const auto size = [&sizes](std::size_t k) { return k < sizes.size() ? sizes[k] : 0; };
    int largest = 0;
    int filled = sizes[0];
    // For this map frame 1 has sizes 1, 2, 2 for generations 0 to 2, so it expects "Thread:2 (2) "
    // and "Cases :3".
    for (std::size_t k = 1; k <= flips.size(); ++k) {
        largest = std::max(largest, size(k));
        filled += size(k);
        const std::string first = "Thread:" + std::to_string(size(k + 1)) + " (" + std::to_string(largest) + ") ";
        const std::string second = "Cases :" + std::to_string(filled);
        const Shown& shown = flips[k - 1];
        // The 2 counts the newlines after both lines; the time line is left out because it varies.
        EXPECT_EQ(shown.text.substr(0, first.size() + second.size() + 2), first + "\n" + second + "\n")
            << "frame " << k;
        EXPECT_EQ(shown.lines[0].substr(0, first.size()), first) << "frame " << k;
        EXPECT_EQ(shown.lines[1].substr(0, second.size()), second) << "frame " << k;
    }
}

TEST_F(Overlay, AShorterFirstLineLeavesTheOldTail)
{
    NbThread = 1000;
    MaxThread = 1000;
    NbBlock = 7;
    DrawOverlay(ClockMs());
    EXPECT_EQ(Lines()[0].substr(0, 19), "Thread:1000 (1000) ");
    NbThread = 9;
    DrawOverlay(ClockMs());
    // The new text is 16 characters long, so characters 17 to 19 of the old line, "0) ", stay on
    // the surface.
    EXPECT_EQ(Lines()[0].substr(0, 19), "Thread:9 (1000) 0) ");
}

TEST_F(Overlay, NegativeNumbersAreDrawnWithAMinus)
{
    NbThread = -5;
    // Written as a subtraction because 2147483648 does not fit an int literal.
    MaxThread = -2147483647 - 1;
    NbBlock = -1;
    // A start instant five seconds ahead makes the elapsed time negative.
    DrawOverlay(ClockMs() + 5000);
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines[0], "Thread:-5 (-2147483648)");
    EXPECT_EQ(lines[1].substr(0, 9), "Cases :-1");
    EXPECT_EQ(lines[2].substr(0, 8), "Time  :-");
    EXPECT_EQ(std::string(Text).substr(0, 24), "Thread:-5 (-2147483648) ");
}

TEST_F(Overlay, CoversTheCellsTheFrameFilledBeneathIt)
{
    _vecteur start = DrawMap(20, 10, {"S......"});
    InitCounters();
    Propa(&start);
    // Seven cells in a row make seven generations of one cell, hence seven frames.
    EXPECT_EQ(FrameLoop(ClockMs()), 7);
    EXPECT_EQ(CountPixels(Screen, Mapped(Screen, 0, 0, 255)), 0) << "blue shows through the overlay";
}

TEST_F(Overlay, IsNotDrawnBeforeTheFirstFrameNorAfterTheLast)
{
    std::srand(3);
    long long startInstant = 0;
    ASSERT_TRUE(StartFlood(&startInstant));
    const Uint16 white = Mapped(Screen, 255, 255, 255);
    EXPECT_EQ(CountPixels(Screen, white), 0);
    // Still empty from SetUp, so starting the flood wrote no overlay text.
    EXPECT_STREQ(Text, "");

    _vecteur start = DrawMap(300, 300, {"S.."});
    InitCounters();
    Propa(&start);
    ASSERT_EQ(FrameLoop(startInstant), 3);
    const std::string finalText = Text;
    std::vector<Uint8> finalPicture(static_cast<const Uint8*>(Screen->pixels),
                                    static_cast<const Uint8*>(Screen->pixels) + Screen->pitch * Screen->h);
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    // Queued before EndPhase so that the request is already waiting; SDL 1.2 returns 0 on success.
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    EndPhase();
    EXPECT_EQ(Text, finalText);
    EXPECT_EQ(std::memcmp(finalPicture.data(), Screen->pixels, finalPicture.size()), 0);
}

}  // namespace
