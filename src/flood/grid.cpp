/*
 * Holds the flood's shared state and resets it between runs.
 */
#include "flood.h"

unsigned char Matrice[GridWidth][GridHeight];
_vecteur Stack[GridCells];
int NbThread = 0;
int MaxThread = 0;
int MinThread = 1;
int NoThread = 0;
int NbBlock = 0;

void ClearMatrice()
{
    for (int y = 0; y < GridHeight; ++y)
        for (int x = 0; x < GridWidth; ++x)
            Matrice[x][y] = CellFree;
}

void InitCounters()
{
    NbThread = 0;
    MaxThread = 0;
    NoThread = 0;
    // One past NoThread means an empty queue: AddThread's first scan covers 0 - 1 + 1 = 0 entries.
    MinThread = 1;
    NbBlock = 0;
}
