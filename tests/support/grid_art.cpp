/*
 * Turns rows of text into free and blocked cells of the global Matrice, and the grid back into
 * text for failure messages. Both directions index Matrice by x first, and the picture also draws
 * on the queue in Stack and the pixels of Screen.
 */
#include "grid_art.h"

#include "surface.h"

#include <cstring>

_vecteur DrawMap(int x0, int y0, const std::vector<std::string>& rows)
{
    std::memset(Matrice, Blocked, sizeof Matrice);
    // Stays (-1, -1) when no row holds an 'S'; with several, the last one read wins.
    _vecteur start{-1, -1};
    int y = y0;
    for (const std::string& row : rows) {
        for (int i = 0; i < static_cast<int>(row.size()); ++i) {
            const int x = x0 + i;
            if (row[i] == '#')
                continue;
            Matrice[x][y] = Free;
            if (row[i] == 'S')
                start = {x, y};
        }
        ++y;
    }
    return start;
}

static bool Queued(int x, int y)
{
    for (int i = MinThread; i <= NoThread; ++i)
        if (Stack[i].x == x && Stack[i].y == y)
            return true;
    return false;
}

std::string Picture(int x0, int y0, int w, int h)
{
    std::string picture = "\n";
    for (int y = y0; y < y0 + h && y < GridHeight; ++y) {
        for (int x = x0; x < x0 + w && x < GridWidth; ++x) {
            char c = '.';
            // Without a Screen nothing tells a filled cell from an obstacle, so both show as '#'.
            if (Matrice[x][y] == Blocked)
                c = Screen != nullptr && PixelValue(Screen, x, y) == Mapped(Screen, 0, 0, 255) ? 'o' : '#';
            else if (Queued(x, y))
                c = 'q';
            picture += c;
        }
        picture += '\n';
    }
    return picture;
}
