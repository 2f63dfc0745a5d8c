#include "flood.h"

#include <cstdint>
#include <cstring>

// ---- constants -------------------------------------------------------------------
static constexpr int FillRed = 0;
static constexpr int FillGreen = 0;
static constexpr int FillBlue = 255;

// Entries are compared four at a time in 256-bit lanes and tested once per block: wide
// enough to keep the vector units busy, short enough that a hit ends the scan early.
// Blocks start on a lane boundary so that no load straddles two cache lines. 256-bit
// lanes run at full speed at once, where 512-bit ones would first have to wake up after
// every frame's pause.
typedef std::uint64_t Lanes __attribute__((vector_size(32)));
static constexpr int LaneCells = sizeof(Lanes) / sizeof(std::uint64_t);
static constexpr int ScanBlock = 64;

static_assert(sizeof(_vecteur) == sizeof(std::uint64_t), "a cell packs into 64 bits");

// One clone of the scan per instruction set, picked at load time, where the build found
// that the toolchain makes such clones; a single version elsewhere.
#ifdef FLOOD_TARGET_CLONES
#define SCAN_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SCAN_CLONES
#endif

// ---- the duplicate scan ------------------------------------------------------------
static inline std::uint64_t PackCell(const _vecteur* cell)
{
    std::uint64_t packed;
    std::memcpy(&packed, cell, sizeof packed);
    return packed;
}

// True if one of the `count` entries from `first` on holds `key`. The scan runs in
// ascending order over contiguous memory, with no branch inside a block.
SCAN_CLONES
static bool ScanQueue(const _vecteur* first, int count, std::uint64_t key)
{
    const Lanes keys = {key, key, key, key};
    int i = 0;
    for (; i < count && reinterpret_cast<std::uintptr_t>(first + i) % sizeof(Lanes) != 0; ++i)
        if (PackCell(first + i) == key)
            return true;
    for (; i + ScanBlock <= count; i += ScanBlock) {
        Lanes hits = {0, 0, 0, 0};
        for (int j = 0; j < ScanBlock; j += LaneCells) {
            Lanes cells;
            std::memcpy(&cells, first + i + j, sizeof cells);
            hits |= cells == keys;
        }
        if ((hits[0] | hits[1] | hits[2] | hits[3]) != 0)
            return true;
    }
    std::uint64_t hit = 0;
    for (; i < count; ++i)
        hit |= PackCell(first + i) == key;
    return hit != 0;
}

// ---- propagation -----------------------------------------------------------------
void AddThread(_vecteur* cell)
{
    const int x = cell->x;
    const int y = cell->y;
    if (x < 0 || x >= GridWidth || y < 0 || y >= GridHeight)
        return;
    if (Matrice[x][y] == CellBlocked)
        return;
    if (ScanQueue(&Stack[MinThread], NoThread - MinThread + 1, PackCell(cell)))
        return;
    ++NoThread;
    ++NbThread;
    Stack[NoThread].x = x;
    Stack[NoThread].y = y;
}

void Propa(_vecteur* cell)
{
    const int x = cell->x;
    const int y = cell->y;
    if (Matrice[x][y] != CellBlocked) {
        Matrice[x][y] = CellBlocked;
        Point(x, y, FillRed, FillGreen, FillBlue);
        ++NbBlock;
    }
    _vecteur above{x, y - 1};
    _vecteur below{x, y + 1};
    _vecteur right{x + 1, y};
    _vecteur left{x - 1, y};
    AddThread(&above);
    AddThread(&below);
    AddThread(&right);
    AddThread(&left);
}
