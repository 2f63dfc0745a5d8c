// The driver's pieces: random cells, obstacle seeding, start-up, frames and the end.
#include "driver.h"
#include "grid_art.h"
#include "known_seed.h"
#include "overlay_reader.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- the random cell mapping ----------------------------------------------------------
struct Mapping {
    // A raw draw in 0..32767 and the cell that it must give; one draw is checked against both
    // multipliers.
    int r;
    int column;
    int row;
};

TEST(RandomCell, MapsDrawsToTheGridAsTheSinglePrecisionMultipliersDo)
{
    // The cases sit on both sides of a step: a column spans 32767 / 800 = 40.96 draws, so 40 still
    // gives column 0 and 41 gives column 1; a row spans 54.6, so 55 is the first draw of row 1. At
    // the top, 32767 must stay at 799 and 599, not reach 800 or 600.
    const Mapping cases[] = {
        {0, 0, 0},         {1, 0, 0},         {40, 0, 0},        {41, 1, 0},        {55, 1, 1},
        {32712, 798, 598}, {32713, 798, 599}, {32726, 798, 599}, {32727, 799, 599}, {32767, 799, 599},
    };
    for (const Mapping& m : cases) {
        EXPECT_EQ(RandomColumn(m.r), m.column) << "r = " << m.r;
        EXPECT_EQ(RandomRow(m.r), m.row) << "r = " << m.r;
    }
}

TEST(RandomCell, EveryColumnAndRowComesFromAnEvenShareOfDraws)
{
    std::vector<int> columns(GridWidth + 1, 0);
    std::vector<int> rows(GridHeight + 1, 0);
    for (int r = 0; r <= 32767; ++r) {
        const int x = RandomColumn(r);
        const int y = RandomRow(r);
        ASSERT_TRUE(x >= 0 && x < GridWidth && y >= 0 && y < GridHeight) << "r = " << r;
        // Draw 0 has no predecessor. The mapping may never step back as the draw grows.
        if (r > 0) {
            ASSERT_GE(x, RandomColumn(r - 1));
            ASSERT_GE(y, RandomRow(r - 1));
        }
        ++columns[x];
        ++rows[y];
    }
    // 32768 draws over 800 columns are 40.96 each, over 600 rows 54.6 each, so an even spread
    // leaves only these two neighbouring counts.
    for (int x = 0; x < GridWidth; ++x)
        EXPECT_TRUE(columns[x] == 40 || columns[x] == 41) << "column " << x << ": " << columns[x];
    for (int y = 0; y < GridHeight; ++y)
        EXPECT_TRUE(rows[y] == 54 || rows[y] == 55) << "row " << y << ": " << rows[y];
}

TEST(RandomCell, TakesTheColumnFromTheFirstDrawAndTheRowFromTheSecond)
{
    // The same seed is set twice, so that RandomCell meets the very draws read here. Its two calls
    // of rand() must keep their order: column first, then row.
    std::srand(77);
    const int first = std::rand() >> 16;
    const int second = std::rand() >> 16;
    std::srand(77);
    _vecteur cell;
    RandomCell(&cell);
    // In 64 bits, as the product passes 32: 32767 * 819225 is 26843545575, just 25 short of 800 *
    // 2^25, hence column 799.
    EXPECT_EQ(cell.x, (first * 819225LL) >> 25);
    EXPECT_EQ(cell.y, (second * 2457675LL) >> 27);
}

// ---- seeding and start-up ----------------------------------------------------------------
int CountBlocked()
{
    int blocked = 0;
    for (int x = 0; x < GridWidth; ++x)
        for (int y = 0; y < GridHeight; ++y)
            blocked += Matrice[x][y] == Blocked;
    return blocked;
}

// A third of the 800 x 600 cells.
constexpr int Obstacles = 160000;

class Seeding : public ::testing::TestWithParam<unsigned> {
protected:
    ScopedScreen screen;
};

TEST_P(Seeding, PlacesDistinctRedObstaclesAndAFreeStart)
{
    std::srand(GetParam());
    ClearMatrice();
    SeedObstacles();
    const Uint16 red = Mapped(Screen, 255, 0, 0);
    // A cell drawn twice and counted twice would leave both totals short of 160,000. Equal totals
    // could still lie in different places, so the loop compares the grid and the picture cell by
    // cell.
    EXPECT_EQ(CountBlocked(), Obstacles);
    EXPECT_EQ(CountPixels(Screen, red), Obstacles);
    for (int x = 0; x < GridWidth; ++x)
        for (int y = 0; y < GridHeight; ++y)
            ASSERT_EQ(Matrice[x][y] == Blocked, PixelValue(Screen, x, y) == red) << "cell " << x << "," << y;

    _vecteur start;
    ChooseStart(&start);
    EXPECT_EQ(Matrice[start.x][start.y], Free);
    EXPECT_EQ(CountBlocked(), Obstacles) << "choosing the start changed the grid";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Seeding, ::testing::ValuesIn(CheckedSeeds),
                         [](const ::testing::TestParamInfo<unsigned>& info) { return std::to_string(info.param); });

TEST(StartFlood, ClearsSeedsAndFillsTheStartCell)
{
    ScopedScreen screen;
    std::memset(Matrice, Blocked, sizeof Matrice);  // left over: must be cleared
    // A value that no counter may have after the start, so that one left unreset shows below.
    NbThread = MaxThread = NoThread = NbBlock = 99;
    std::srand(5);
    long long startInstant = 0;
    const long long before = ClockMs();
    ASSERT_TRUE(StartFlood(&startInstant));

    EXPECT_GE(startInstant, before);
    EXPECT_LE(startInstant, ClockMs());
    // The start cell is blocked as well, but painted blue: the red pixels stay at the number of
    // obstacles.
    EXPECT_EQ(CountBlocked(), Obstacles + 1);
    EXPECT_EQ(CountPixels(Screen, Mapped(Screen, 255, 0, 0)), Obstacles);
    EXPECT_EQ(CountPixels(Screen, Mapped(Screen, 0, 0, 255)), 1);
    EXPECT_EQ(NbBlock, 1);
    EXPECT_EQ(MaxThread, 0);
    EXPECT_EQ(MinThread, 1);
    // Only the start's neighbours are queued so far, at most four, and none has been taken yet.
    EXPECT_EQ(NbThread, NoThread);
    EXPECT_LE(NoThread, 4);
}

// ---- frames ---------------------------------------------------------------------------------
// The frame loop and the end phase need the dummy video driver's window surface.
class OnDummyVideo : public ::testing::Test {
protected:
    // Runs once per suite, so its tests share one window and each finds the picture that the one
    // before left.
    static void SetUpTestSuite() { ASSERT_TRUE(OpenScreen()); }
};

// Classic SDL 1.2 hands back a black window surface; every library must look the same.
TEST_F(OnDummyVideo, TheWindowSurfaceStartsBlack)
{
    // Must stay the first test of this suite: the full run below paints the same surface.
    ASSERT_EQ(Screen->w, 800);
    ASSERT_EQ(Screen->h, 600);
    ASSERT_EQ(Screen->format->BitsPerPixel, 16);
    EXPECT_EQ(CountPixels(Screen, Mapped(Screen, 0, 0, 0)), 800 * 600);
}

struct FrameCase {
    const char* name;
    std::vector<std::string> map;
    // One frame for each generation after the start, and a final one. In OpenSquare the four sides
    // are filled first, then the four corners: 2 + 1 = 3. An isolated start has only the final
    // frame.
    int frames;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its messages.
void PrintTo(const FrameCase& c, std::ostream* out)
{
    *out << c.name;
}

class FrameLoopOn : public OnDummyVideo, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameLoopOn, ShowsOneFramePerGenerationAndAFinalOne)
{
    const FrameCase& c = GetParam();
    _vecteur start = DrawMap(100, 100, c.map);
    InitCounters();
    Propa(&start);
    EXPECT_EQ(FrameLoop(ClockMs()), c.frames) << Picture(98, 98, 12, 8);
    EXPECT_EQ(NbThread, 0);
    // The queue has been read to its end: the next index to read lies one past the last queued
    // cell. For the isolated start that is 1 = 0 + 1.
    EXPECT_EQ(MinThread, NoThread + 1);
}

INSTANTIATE_TEST_SUITE_P(Maps, FrameLoopOn,
                         ::testing::Values(FrameCase{"IsolatedStart", WalledInStart, 1},
                                           FrameCase{"Corridor", Corridor, 6},
                                           FrameCase{"OpenSquare", {"...", ".S.", "..."}, 3}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(OnDummyVideo, AFullRunFillsAClosedRegion)
{
    std::srand(KnownSeed);
    long long startInstant = 0;
    ASSERT_TRUE(StartFlood(&startInstant));
    const int frames = FrameLoop(startInstant);
    EXPECT_GE(frames, 1);
    EXPECT_EQ(MinThread, NoThread + 1);
    // The filled cells are the start and the NoThread queued ones, which makes NoThread + 1, the
    // same number as MinThread.
    EXPECT_EQ(NbBlock, MinThread);
    EXPECT_EQ(NbThread, 0);
    // Every queued cell is filled, blue unless the overlay lies over it, and has no
    // free neighbour left.
    const Uint16 blue = Mapped(Screen, 0, 0, 255);
    // The queue's cells are numbered from 1.
    for (int i = 1; i <= NoThread; ++i) {
        const _vecteur c = Stack[i];
        ASSERT_EQ(Matrice[c.x][c.y], Blocked);
        if (!InOverlay(c.x, c.y)) {
            ASSERT_EQ(PixelValue(Screen, c.x, c.y), blue) << "cell " << c.x << "," << c.y;
        }
        // The flood spreads over the four sides only; a free cell that touches the region at a
        // corner is no failure.
        const _vecteur around[] = {{c.x, c.y - 1}, {c.x, c.y + 1}, {c.x + 1, c.y}, {c.x - 1, c.y}};
        for (const _vecteur n : around) {
            // Must come before the grid is indexed: a cell on the border has neighbours outside
            // it.
            if (n.x < 0 || n.x >= GridWidth || n.y < 0 || n.y >= GridHeight)
                continue;
            ASSERT_EQ(Matrice[n.x][n.y], Blocked) << "free cell next to the region" << Picture(n.x - 5, n.y - 5, 11, 11);
        }
    }
}

// ---- the end phase ----------------------------------------------------------------------------
void Push(Uint8 type)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    // A failed assertion leaves only Push, not the test that called it.
    ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
}

TEST_F(OnDummyVideo, EndPhaseReturnsOnQuitAndDrainsTheQueue)
{
    Push(SDL_KEYDOWN);
    Push(SDL_MOUSEBUTTONDOWN);
    Push(SDL_QUIT);
    // Queued behind the quit: EndPhase must take this one too before it returns, or the poll below
    // finds it.
    Push(SDL_KEYDOWN);
    EndPhase();
    SDL_Event event;
    EXPECT_EQ(SDL_PollEvent(&event), 0) << "event " << int(event.type) << " left in the queue";
}

// Every other event comes first; EndPhase must still be waiting when the quit is queued.
TEST_F(OnDummyVideo, EndPhaseIgnoresEverythingButQuit)
{
    std::atomic<bool> quitQueued{false};
    std::thread user([&quitQueued] {
        Push(SDL_KEYDOWN);
        Push(SDL_KEYUP);
        Push(SDL_MOUSEMOTION);
        Push(SDL_MOUSEBUTTONDOWN);
        Push(SDL_ACTIVEEVENT);
        Push(SDL_VIDEOEXPOSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Set before the quit is pushed; the other way round, EndPhase could return on the quit
        // while the flag still read false.
        quitQueued = true;
        Push(SDL_QUIT);
    });
    EndPhase();
    // Read before the join: once the thread has ended the flag is true in any case, and an early
    // return would go unnoticed.
    const bool waitedForQuit = quitQueued;
    user.join();
    EXPECT_TRUE(waitedForQuit) << "the end phase ended before the quit event was queued";
}

}  // namespace
