/*
 * Rebuilds the demo's run from a stream of random draws: 160000 distinct obstacles, then a free
 * start, then a breadth-first fill by generations. Each cell takes two draws, column first, and a
 * rejected cell still uses up its two, so the order and number of draws decide the whole result.
 */
#include "replay.h"

#include <cstdlib>

namespace {

constexpr int W = 800;
constexpr int H = 600;
constexpr int Obstacles = 160000;

int Shift(int randMax)
{
    // Both cases leave a 15-bit value: 31 bits less 16, or 0..32767 as drawn.
    return randMax == WindowsRandMax ? 0 : 16;
}

void RandomCell(const std::function<int()>& draw, int shift, int* x, int* y)
{
    // Scales 0..32767 to 0..799 and 0..599 by multiply and shift: 32767 * 819225 >> 25 is 799.
    // That product exceeds 32 bits, hence long long.
    const long long column = draw() >> shift;
    const long long row = draw() >> shift;
    *x = static_cast<int>(column * 819225 >> 25);
    *y = static_cast<int>(row * 2457675 >> 27);
}

}  // namespace

Replay ReplayRun(unsigned seed)
{
    std::srand(seed);
    return ReplayDraws([] { return std::rand(); });
}

std::vector<std::pair<int, int>> ReplayCells(const std::function<int()>& draw, int count, int randMax)
{
    std::vector<std::pair<int, int>> cells(static_cast<std::size_t>(count));
    for (auto& cell : cells)
        RandomCell(draw, Shift(randMax), &cell.first, &cell.second);
    return cells;
}

Replay ReplayDraws(const std::function<int()>& draw, int randMax)
{
    const int shift = Shift(randMax);
    Replay r;
    r.obstacle.assign(W * H, 0);
    r.filled.assign(W * H, 0);
    r.generation.assign(W * H, -1);
    for (int placed = 0; placed < Obstacles;) {
        int x, y;
        RandomCell(draw, shift, &x, &y);
        if (!r.obstacle[y * W + x]) {
            r.obstacle[y * W + x] = 1;
            ++placed;
        }
    }
    int sx, sy;
    do
        RandomCell(draw, shift, &sx, &sy);
    while (r.obstacle[sy * W + sx]);

    std::vector<int> generation{sy * W + sx};
    r.filled[sy * W + sx] = 1;
    r.generation[sy * W + sx] = 0;
    r.sizes.push_back(1);
    r.region = 1;
    while (true) {
        std::vector<int> next;
        for (const int at : generation) {
            const int x = at % W, y = at / W;
            const int around[][2] = {{x, y - 1}, {x, y + 1}, {x + 1, y}, {x - 1, y}};
            for (const auto& n : around) {
                if (n[0] < 0 || n[0] >= W || n[1] < 0 || n[1] >= H)
                    continue;
                const int i = n[1] * W + n[0];
                if (r.obstacle[i] || r.filled[i])
                    continue;
                r.filled[i] = 1;
                // generations is raised only after this loop, so the cells found now lie one step
                // beyond it.
                r.generation[i] = r.generations + 1;
                next.push_back(i);
            }
        }
        // An empty generation ends the run uncounted: an enclosed start returns region 1, with
        // generations and largestGeneration both 0.
        if (next.empty())
            return r;
        ++r.generations;
        r.sizes.push_back(static_cast<int>(next.size()));
        r.region += static_cast<int>(next.size());
        if (static_cast<int>(next.size()) > r.largestGeneration)
            r.largestGeneration = static_cast<int>(next.size());
        generation.swap(next);
    }
}

unsigned FirstPocketSeed(const std::function<Replay(unsigned)>& replay)
{
    constexpr int PocketCells = 12;
    unsigned seed = 1;
    // region includes the start, so a pocket has at most 12 cells with it.
    while (replay(seed).region > PocketCells)
        ++seed;
    return seed;
}
