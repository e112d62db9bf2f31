/*
 * Finds room for glyph rectangles, remembering the placed rectangles and free points of the
 * current cell only. Place tests candidates with RectFits, and opening the next cell forgets the
 * layout of the one before.
 */
#include "Runtime/Filters/Misc/GlyphPacker.h"

void GlyphPacker::ResetPacking()
{
    m_FreePoints.clear();
    m_Placed.clear();
    m_Cursor = m_FreePoints.insert(Point{0, 0}).first;
}

bool GlyphPacker::RectFits(int x, int y, int width, int height) const
{
    if (x < 0 || y < 0 || SInt64(x) + width > SInt64(cellSize) || SInt64(y) + height > SInt64(cellSize))
        return false;
    for (const Rect& r : m_Placed)
        if (x < r.x + r.width && y < r.y + r.height && r.x < x + width && r.y < y + height)
            return false;
    return true;
}

UInt32 GlyphPacker::GetCellCount() const
{
    return (textureHeight / cellSize) * (textureWidth / cellSize);
}

bool GlyphPacker::Place(int width, int height, int& textureX, int& textureY)
{
    std::set<Point>::iterator candidate;
    for (;;)
    {
        // A search that began past the first free point is repeated once from the start; only when
        // that fails too is the next cell opened.
        const bool fromFirst = m_Cursor == m_FreePoints.begin();
        for (candidate = m_Cursor; candidate != m_FreePoints.end(); ++candidate)
            if (RectFits(candidate->x, candidate->y, width, height))
                break;
        if (candidate != m_FreePoints.end())
            break;
        if (!fromFirst)
        {
            m_Cursor = m_FreePoints.begin();
            continue;
        }
        if (currentCell + 1 >= GetCellCount())
            return false;
        ++currentCell;
        ResetPacking();
    }

    int x = candidate->x, y = candidate->y;
    while (x > 0 && RectFits(x - 1, y, width, height))
        --x;
    while (y > 0 && RectFits(x, y - 1, width, height))
        --y;
    m_Placed.push_back(Rect{x, y, width, height});
    // The next search goes on after the used point; new points that sort before it wait for the
    // pass from the start.
    m_Cursor = m_FreePoints.erase(candidate);
    m_FreePoints.insert(Point{x + width, y});
    m_FreePoints.insert(Point{x, y + height});

    // With a 256 wide texture and cells of 64, cell 5 starts at 320: x offset 320 % 256 = 64, y
    // offset 64 * (320 / 256) = 64.
    const UInt64 cellStart = UInt64(currentCell) * cellSize;
    textureX = x + int(cellStart % textureWidth);
    textureY = y + int(cellSize * (cellStart / textureWidth));
    return true;
}
