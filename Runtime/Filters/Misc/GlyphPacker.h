#pragma once
// Packing of glyph rectangles into a dynamic font texture. The texture is cut into square cells
// numbered row by row; glyphs fill one cell at a time. Inside the cell, free points (candidate
// top-left corners, ordered by x + y, then x) are tried from a cursor; a rectangle that fits slides
// towards the cell's left, then its top edge.

#include "Runtime/Utilities/BaseTypes.h"

#include <set>
#include <vector>

class GlyphPacker
{
public:
    struct Point
    {
        int x, y;
        bool operator<(const Point& other) const
        {
            return x + y != other.x + other.y ? x + y < other.x + other.y : x < other.x;
        }
    };
    struct Rect
    {
        int x, y, width, height;
    };

    GlyphPacker() { ResetPacking(); }

    // Empties the current cell.
    void ResetPacking();
    // The rectangle lies inside the cell and overlaps no placed one.
    bool RectFits(int x, int y, int width, int height) const;
    // Reserves width x height in the current cell, moving on to later cells when it is full; the
    // position in the texture, or false when no cell is left.
    bool Place(int width, int height, int& textureX, int& textureY);

    UInt32 GetCellCount() const;

    UInt32 textureWidth = 256;
    UInt32 textureHeight = 256;
    UInt32 currentCell = 0;
    UInt32 cellSize = 1;

    const std::vector<Rect>& GetPlacedRects() const { return m_Placed; }
    const std::set<Point>& GetFreePoints() const { return m_FreePoints; }

private:
    std::vector<Rect> m_Placed;
    std::set<Point> m_FreePoints;
    std::set<Point>::iterator m_Cursor;
};
