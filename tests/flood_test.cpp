// The flood against an independent breadth-first labelling of the same grid.
#include "flood.h"
#include "grid_art.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

// Stays in the global namespace beside _vecteur: argument-dependent lookup finds it there when
// std::vector or gtest compares cells, but would not look into the unnamed namespace.
static bool operator==(const _vecteur& a, const _vecteur& b)
{
    return a.x == b.x && a.y == b.y;
}

static std::ostream& operator<<(std::ostream& out, const _vecteur& c)
{
    return out << '(' << c.x << ',' << c.y << ')';
}

namespace {

using Cells = std::vector<_vecteur>;

// ---- the oracle -------------------------------------------------------------------
// Plain breadth-first labelling with a visited mark. Generation k lists the cells at
// distance k in the order their first offer reaches them (above, below, right, left).
struct Labelling {
    // -1 means not reached. A cell's place is x * GridHeight + y, column by column, so (1, 0) sits
    // at GridHeight.
    std::vector<int> distance = std::vector<int>(GridCells, -1);
    std::vector<Cells> generations;
    int Distance(int x, int y) const { return distance[x * GridHeight + y]; }
};

Labelling Label(_vecteur start)
{
    Labelling l;
    l.distance[start.x * GridHeight + start.y] = 0;
    l.generations.push_back({start});
    for (;;) {
        Cells next;
        for (const _vecteur c : l.generations.back()) {
            const _vecteur around[] = {{c.x, c.y - 1}, {c.x, c.y + 1}, {c.x + 1, c.y}, {c.x - 1, c.y}};
            for (const _vecteur n : around) {
                if (n.x < 0 || n.x >= GridWidth || n.y < 0 || n.y >= GridHeight)
                    continue;
                int& d = l.distance[n.x * GridHeight + n.y];
                // The distance is set at the first offer, so a second offer in the same generation
                // finds d >= 0 and the cell is listed once.
                if (Matrice[n.x][n.y] != Free || d >= 0)
                    continue;
                // `next` is not stored yet, so the size is its own number: with only the start
                // stored, the neighbours get distance 1.
                d = static_cast<int>(l.generations.size());
                next.push_back(n);
            }
        }
        if (next.empty())
            return l;
        l.generations.push_back(next);
    }
}

// Copies the queue's live range, Stack[MinThread] to Stack[NoThread], both included. It is empty
// when MinThread is NoThread + 1.
Cells Waiting()
{
    return Cells(Stack + MinThread, Stack + NoThread + 1);
}

std::string Around(_vecteur c)
{
    return Picture(std::max(0, c.x - 8), std::max(0, c.y - 6), 17, 13);
}

// ---- the check --------------------------------------------------------------------
// Runs the generation passes from `start` and checks every pass against the oracle.
// Returns the sizes of the generations that were processed.
std::vector<int> FloodAndCheck(_vecteur start)
{
    // Has to come before Propa: the labelling reads Matrice, and the flood turns the cells it
    // fills from Free to Blocked.
    const Labelling want = Label(start);
    const Uint16 blue = Mapped(Screen, 0, 0, 255);
    std::vector<int> sizes;

    InitCounters();
    Propa(&start);
    EXPECT_EQ(Matrice[start.x][start.y], Blocked);
    EXPECT_EQ(PixelValue(Screen, start.x, start.y), blue);
    EXPECT_EQ(NbBlock, 1);

    int largest = 0;
    int filled = 1;
    for (std::size_t k = 1;; ++k) {
        // Past the last labelled generation an empty list is expected, so the round that finds
        // nothing to do is checked too.
        const Cells expected = k < want.generations.size() ? want.generations[k] : Cells{};
        EXPECT_EQ(NbThread, NoThread - MinThread + 1);
        EXPECT_EQ(Waiting(), expected) << "generation " << k << " from " << start << Around(start);
        // Queuing does not fill: a cell stays Free until its own pass, which is why an offer has
        // to be held against the queue as well as the grid.
        for (const _vecteur c : expected)
            EXPECT_EQ(Matrice[c.x][c.y], Free) << "queued cell " << c << " already filled";
        // The passes build on each other, so the first wrong generation ends the run instead of
        // repeating its error in the later ones.
        if (::testing::Test::HasFailure())
            return sizes;

        // BeginPass hands over the count of waiting cells and zeroes NbThread, which then counts
        // the cells queued for the next pass. PropaGeneration needs the count that was handed
        // over.
        const int n = BeginPass();
        largest = std::max(largest, n);
        EXPECT_EQ(MaxThread, largest);
        EXPECT_EQ(NbThread, 0);
        if (n == 0)
            break;
        PropaGeneration(n);
        sizes.push_back(n);
        filled += n;

        // The start is filled but never queued, and entries count from 1, so MinThread equals the
        // filled count. On an open grid the first pass fills 4 cells: NbBlock and MinThread are 5,
        // 8 cells wait in entries 5 to 12, and NoThread is 5 - 1 + 8 = 12.
        EXPECT_EQ(NbBlock, filled);
        EXPECT_EQ(NbBlock, MinThread);
        EXPECT_EQ(NoThread, NbBlock - 1 + NbThread);
        for (const _vecteur c : expected) {
            EXPECT_EQ(Matrice[c.x][c.y], Blocked) << c;
            EXPECT_EQ(PixelValue(Screen, c.x, c.y), blue) << c;
        }
    }

    // The flood has ended: exactly the start's free region is filled.
    EXPECT_EQ(MinThread, NoThread + 1);
    EXPECT_EQ(NoThread, NbBlock - 1);
    int region = 0;
    for (int x = 0; x < GridWidth; ++x)
        for (int y = 0; y < GridHeight; ++y)
            if (want.Distance(x, y) >= 0) {
                ++region;
                EXPECT_EQ(PixelValue(Screen, x, y), blue) << _vecteur{x, y};
            } else {
                // Holds only if no cell outside the region was blue beforehand, so the surface
                // must be free of old floods.
                EXPECT_NE(PixelValue(Screen, x, y), blue) << _vecteur{x, y} << " outside the region";
            }
    EXPECT_EQ(NbBlock, region);
    return sizes;
}

class Flood : public ::testing::Test {
protected:
    ScopedScreen screen;
};

// ---- hand-drawn grids -------------------------------------------------------------
struct MapCase {
    const char* name;
    int x0;
    int y0;
    std::vector<std::string> rows;
    // In the order of the offers: above, below, right, left. From (21, 21) that is (21, 20), (21,
    // 22), (22, 21), (20, 21).
    Cells firstGeneration;
    // The free cells joined to S, itself counted: 4 for PocketStaysFree, where the six cells
    // beyond the wall stay out.
    int region;
};
void PrintTo(const MapCase& c, std::ostream* out) { *out << c.name; }

class FloodMap : public Flood, public ::testing::WithParamInterface<MapCase> {};

TEST_P(FloodMap, FollowsTheBreadthFirstLabelling)
{
    const MapCase& c = GetParam();
    const _vecteur start = DrawMap(c.x0, c.y0, c.rows);
    InitCounters();
    _vecteur probe = start;
    Propa(&probe);
    EXPECT_EQ(Waiting(), c.firstGeneration) << Around(start);
    EXPECT_EQ(probe, start) << "Propa wrote its argument";

    // The probe has already blocked and painted the start, so map and pixels are put back before
    // the full run.
    DrawMap(c.x0, c.y0, c.rows);
    std::memset(Screen->pixels, 0, static_cast<std::size_t>(Screen->pitch) * Screen->h);
    FloodAndCheck(start);
    EXPECT_EQ(NbBlock, c.region) << Around(start);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, FloodMap,
    ::testing::Values(
        MapCase{"IsolatedStart", 10, 10, {".....", ".###.", ".#S#.", ".###.", "....."}, {}, 1},
        MapCase{"FourFreeNeighbours", 20, 20, {"...", ".S.", "..."}, {{21, 20}, {21, 22}, {22, 21}, {20, 21}}, 9},
        MapCase{"TopLeftCorner", 0, 0, {"S..", "...", "..."}, {{0, 1}, {1, 0}}, 9},
        MapCase{"BottomRightCorner", 797, 597, {"...", "...", "..S"}, {{799, 598}, {798, 599}}, 9},
        // (31,31) is offered by (30,31) and again by (31,30) in the same pass.
        MapCase{"OfferedTwiceInOneGeneration", 30, 30, {"S.", ".."}, {{30, 31}, {31, 30}}, 4},
        MapCase{"PocketStaysFree", 40, 40, {"S.#..", "..#..", "###.."}, {{40, 41}, {41, 40}}, 4},
        MapCase{"WindingCorridor", 50, 50, {"S....#", "####.#", ".....#", ".#####", "......"}, {{51, 50}}, 18}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

TEST_F(Flood, TwiceOfferedCellIsQueuedOnceAtItsFirstOffer)
{
    const _vecteur start = DrawMap(30, 30, {"S.", ".."});
    InitCounters();
    _vecteur cell = start;
    Propa(&cell);
    PropaGeneration(BeginPass());
    EXPECT_EQ(Waiting(), (Cells{{31, 31}})) << Around(start);
    // The first pass's two cells keep entries 1 and 2, so (31, 31) gets entry 3, and only that one
    // although both offered it.
    EXPECT_EQ(NoThread, 3);
    EXPECT_EQ(NbThread, 1);
}

// ---- seeded grids -------------------------------------------------------------------
struct SeededCase {
    const char* name;
    double density;
    unsigned seed;
};
void PrintTo(const SeededCase& c, std::ostream* out) { *out << c.name; }

class FloodSeeded : public Flood, public ::testing::WithParamInterface<SeededCase> {};

// Grid and start come from one generator with a fixed seed, so a case repeats. The start is drawn
// again until it falls on a free cell.
TEST_P(FloodSeeded, FollowsTheBreadthFirstLabelling)
{
    const SeededCase& c = GetParam();
    std::mt19937 random(c.seed);
    std::bernoulli_distribution blocked(c.density);
    for (int x = 0; x < GridWidth; ++x)
        for (int y = 0; y < GridHeight; ++y)
            Matrice[x][y] = blocked(random) ? Blocked : Free;
    std::uniform_int_distribution<int> column(0, GridWidth - 1);
    std::uniform_int_distribution<int> row(0, GridHeight - 1);
    _vecteur start;
    do
        start = {column(random), row(random)};
    while (Matrice[start.x][start.y] != Free);

    FloodAndCheck(start);
}

INSTANTIATE_TEST_SUITE_P(Grids, FloodSeeded,
                         ::testing::Values(SeededCase{"Sparse", 0.2, 1}, SeededCase{"StandardDensity", 1.0 / 3, 2},
                                           SeededCase{"StandardDensityAgain", 1.0 / 3, 3},
                                           SeededCase{"NearPercolation", 0.42, 4}),
                         [](const ::testing::TestParamInfo<SeededCase>& info) { return std::string(info.param.name); });

TEST_F(Flood, ObstacleFreeGridGrowsAsADiamondAndFillsEverything)
{
    ClearMatrice();
    const std::vector<int> sizes = FloodAndCheck({400, 300});
    // The diamond touches the bottom edge first, at distance 300.
    ASSERT_GE(sizes.size(), 299u);
    // The start is not in `sizes`, so generation k is at k - 1. A diamond that no edge cuts has 4
    // * k cells at distance k: 4, 8, 12 and so on.
    for (int k = 1; k <= 299; ++k)
        EXPECT_EQ(sizes[k - 1], 4 * k) << "generation " << k;
    EXPECT_LT(sizes[299], 4 * 300);
    // All 800 * 600 cells are filled; the last queue entry is one less, as the start was never
    // queued.
    EXPECT_EQ(NbBlock, 480000);
    EXPECT_EQ(NoThread, 479999);
}

// ---- the offer's tests ----------------------------------------------------------------
struct OfferCase {
    const char* name;
    _vecteur cell;
    bool queued;
};
void PrintTo(const OfferCase& c, std::ostream* out) { *out << c.name; }

class Offer : public ::testing::TestWithParam<OfferCase> {};

// Entries 1..5 hold cells (1,1)..(5,1); the scanned range is entries 3..5.
TEST_P(Offer, IsQueuedOnlyInsideTheGridFreeAndNotWaiting)
{
    const OfferCase& c = GetParam();
    ClearMatrice();
    Matrice[7][7] = Blocked;
    for (int i = 1; i <= 5; ++i)
        Stack[i] = {i, 1};
    // The counters are set by hand, with no flood behind them. An accepted offer goes to entry 6
    // and raises NoThread and NbThread by one each, while MinThread stays.
    MinThread = 3;
    NoThread = 5;
    NbThread = 2;
    _vecteur offered = c.cell;

    AddThread(&offered);

    EXPECT_EQ(offered, c.cell);
    EXPECT_EQ(NoThread, c.queued ? 6 : 5);
    EXPECT_EQ(NbThread, c.queued ? 3 : 2);
    EXPECT_EQ(MinThread, 3);
    if (c.queued) {
        EXPECT_EQ(Stack[6], c.cell);
    }
}

// (2, 1) is accepted because the grid still has it Free and its entry lies before MinThread.
// FarOutside takes both ends of int; the lower one is written as a difference because 2147483648
// does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cells, Offer,
    ::testing::Values(OfferCase{"FreshCell", {9, 9}, true}, OfferCase{"FirstScannedEntry", {3, 1}, false},
                      OfferCase{"LastScannedEntry", {5, 1}, false},
                      OfferCase{"EntryBelowTheScannedRange", {2, 1}, true},
                      OfferCase{"SameColumnOtherRow", {3, 2}, true}, OfferCase{"Blocked", {7, 7}, false},
                      OfferCase{"LeftOfTheGrid", {-1, 0}, false}, OfferCase{"AboveTheGrid", {0, -1}, false},
                      OfferCase{"RightOfTheGrid", {GridWidth, 0}, false},
                      OfferCase{"BelowTheGrid", {GridWidth - 1, GridHeight}, false},
                      OfferCase{"FarOutside", {-2147483647 - 1, 2147483647}, false}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

// A long waiting range exercises the blocked scan and its tail: every position hits.
TEST(OfferScan, FindsAMatchAtEveryPositionOfALongRange)
{
    ClearMatrice();
    constexpr int Length = 300;
    // 300 is below GridWidth, so these are (1, 2) to (300, 2): distinct and free, and only the
    // queue scan can turn an offer down.
    for (int i = 1; i <= Length; ++i)
        Stack[i] = {i % GridWidth, i / GridWidth + 2};
    for (int target = 1; target <= Length; ++target) {
        MinThread = 1;
        NoThread = Length;
        NbThread = 0;
        _vecteur offered = Stack[target];
        AddThread(&offered);
        ASSERT_EQ(NoThread, Length) << "entry " << target << " was queued again";
    }
}

}  // namespace
