#include "driver.h"

#include <cstdlib>

// ---- constants -------------------------------------------------------------------
// glibc's rand() spans 0..2^31-1; its high 15 bits give the 0..32767 the mapping wants.
static_assert(RAND_MAX == 0x7FFFFFFF, "rand() is expected to give 31 bits");
static constexpr int RandomShift = 16;

// 800 / 32767 and 600 / 32767 as single-precision values, written as exact fractions:
// both fall just below the true quotient, which keeps r = 32767 inside the grid.
static constexpr long long ColumnMultiplier = 819225;
static constexpr int ColumnShift = 25;
static constexpr long long RowMultiplier = 2457675;
static constexpr int RowShift = 27;

static constexpr int ObstacleRed = 255;
static constexpr int ObstacleGreen = 0;
static constexpr int ObstacleBlue = 0;

// ---- functions -------------------------------------------------------------------
static int RandomValue()
{
    return std::rand() >> RandomShift;
}

int RandomColumn(int r)
{
    return static_cast<int>((r * ColumnMultiplier) >> ColumnShift);
}

int RandomRow(int r)
{
    return static_cast<int>((r * RowMultiplier) >> RowShift);
}

void RandomCell(_vecteur* cell)
{
    const int column = RandomValue();
    const int row = RandomValue();
    cell->x = RandomColumn(column);
    cell->y = RandomRow(row);
}

// A draw that lands on an obstacle is drawn again and not counted.
void SeedObstacles()
{
    int placed = 0;
    while (placed < ObstacleCount) {
        _vecteur cell;
        RandomCell(&cell);
        if (Matrice[cell.x][cell.y] != CellFree)
            continue;
        Matrice[cell.x][cell.y] = CellBlocked;
        ++placed;
        Point(cell.x, cell.y, ObstacleRed, ObstacleGreen, ObstacleBlue);
    }
}

void ChooseStart(_vecteur* cell)
{
    do
        RandomCell(cell);
    while (Matrice[cell->x][cell->y] != CellFree);
}
