// Run under Wine by the tests of the Windows build's seeding (tests/wine/seeding_test.cpp):
// for a seed, what the C runtime's generator gives and what the program's own seeding
// code (src/app/seeding.cpp, linked from flood_driver) draws from it, reported on
// standard error one item a line; the tests judge them against the documented generator.
//
//   seeding-probe SEED   "rand_max N": the RAND_MAX this build sees
//                        "rand R...": the first RandCount rand() after srand(SEED)
//                        "cell X Y": the first CellCount RandomCell after srand(SEED)
//                        "row Y HEX": after srand(SEED) and SeedObstacles, row Y of the
//                        grid, cell x as bit 7 - x % 8 of byte x / 8 (1: an obstacle)
//                        "start X Y": the start that ChooseStart then picks
//                        "draws N": the rand() calls that SeedObstacles and ChooseStart made
//
// The probe's link wraps rand (--wrap, both names, as the fixed-time build wraps _time64)
// to count the calls: a mapping that reaches fewer cells than there are obstacles never
// ends its seeding, so past DrawLimit calls the probe says so and ends with status 1.
#include "driver.h"

#include <cstdio>
#include <cstdlib>

namespace {

// ---- constants -------------------------------------------------------------------
constexpr int RandCount = 8;
constexpr int CellCount = 8;
// A grid takes about 390,000 draws: 160,000 obstacles among 480,000 cells, two draws a cell.
constexpr long long DrawLimit = 4000000;
constexpr int BitsPerByte = 8;
constexpr int TopBit = 0x80;

// ---- state -----------------------------------------------------------------------
long long DrawsMade = 0;

// ---- functions -------------------------------------------------------------------
void Draws(unsigned seed)
{
    std::srand(seed);
    std::fprintf(stderr, "rand");
    for (int i = 0; i < RandCount; ++i)
        std::fprintf(stderr, " %d", std::rand());
    std::fprintf(stderr, "\n");

    std::srand(seed);
    for (int i = 0; i < CellCount; ++i) {
        _vecteur cell;
        RandomCell(&cell);
        std::fprintf(stderr, "cell %d %d\n", cell.x, cell.y);
    }
}

void Row(int y)
{
    std::fprintf(stderr, "row %d ", y);
    for (int x0 = 0; x0 < GridWidth; x0 += BitsPerByte) {
        int byte = 0;
        for (int bit = 0; bit < BitsPerByte; ++bit)
            if (Matrice[x0 + bit][y] != CellFree)
                byte |= TopBit >> bit;
        std::fprintf(stderr, "%02x", byte);
    }
    std::fprintf(stderr, "\n");
}

// The grid and the start as StartFlood makes them, on an off-screen surface for the
// obstacles' paint, which nothing reads: SDL's own 16-bit layout does.
bool Grid(unsigned seed)
{
    Screen = SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, ScreenDepth, 0, 0, 0, 0);
    if (Screen == nullptr) {
        std::fprintf(stderr, "seeding-probe: could not make a surface: %s\n", SDL_GetError());
        return false;
    }
    std::srand(seed);
    ClearMatrice();
    DrawsMade = 0;
    SeedObstacles();
    _vecteur start;
    ChooseStart(&start);
    const long long draws = DrawsMade;
    // ChooseStart marks nothing: the rows hold the obstacles alone.
    for (int y = 0; y < GridHeight; ++y)
        Row(y);
    std::fprintf(stderr, "start %d %d\n", start.x, start.y);
    std::fprintf(stderr, "draws %lld\n", draws);
    SDL_FreeSurface(Screen);
    Screen = nullptr;
    return true;
}

}  // namespace

extern "C" {

int __real_rand();

int __wrap_rand()
{
    if (++DrawsMade > DrawLimit) {
        std::fprintf(stderr, "seeding-probe: the seeding drew more than %lld values\n", DrawLimit);
        std::exit(EXIT_FAILURE);
    }
    return __real_rand();
}

int (*__wrap___imp_rand)() = __wrap_rand;
}

// SDL.h names this SDL_main: the probe starts through SDL's entry point, as flood.exe does.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeding-probe SEED\n");
        return EXIT_FAILURE;
    }
    const unsigned seed = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    std::fprintf(stderr, "rand_max %d\n", RAND_MAX);
    Draws(seed);
    return Grid(seed) ? EXIT_SUCCESS : EXIT_FAILURE;
}
