#include "driver.h"

#include <cstdlib>

// ---- constants -------------------------------------------------------------------
// The mapping wants 0..32767. The Windows C runtime's rand() spans exactly that and is
// taken as it is; glibc's spans 0..2^31-1, whose high 15 bits are taken.
static constexpr int RandomBits = 15;
static constexpr int WideRandomBits = 31;
static constexpr int WideRandomMax = 0x7FFFFFFF;
static_assert(RAND_MAX == RandomMax || RAND_MAX == WideRandomMax, "rand() is expected to give 15 or 31 bits");
static constexpr int RandomShift = RAND_MAX == RandomMax ? 0 : WideRandomBits - RandomBits;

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
