/*
 * Checks a grid that stores small ids under the cells their boxes cover and finds them again by
 * cell. MakeGrid creates the grid, sizes its pool with Init and sets the cell size with Clear, all
 * before the first AddItem. One item takes a pool entry for each cell it covers, which is what the
 * full-pool test counts.
 */
#include "Runtime/NavMesh/Library/NeighbourGrid.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Grids come from Create, so they must go back through Destroy and not through delete.
struct GridDeleter
{
    void operator()(NeighbourGrid* grid) const { NeighbourGrid::Destroy(grid); }
};
typedef std::unique_ptr<NeighbourGrid, GridDeleter> GridPtr;

GridPtr MakeGrid(int maxItems, float cellSize)
{
    GridPtr grid(NeighbourGrid::Create());
    EXPECT_TRUE(grid->Init(maxItems));
    grid->Clear(cellSize, cellSize);
    return grid;
}
} // namespace

TEST(NeighbourGrid, QueriesFindItemsByTheirCells)
{
    GridPtr grid = MakeGrid(16, 1.0f);
    grid->AddItem(7, 0.5f, 0.5f, 1.5f, 1.5f);     // four cells
    grid->AddItem(9, -0.5f, -0.5f, -0.2f, -0.2f); // cell (-1, -1): floor, not truncation

    struct Case
    {
        float box[4];
        std::vector<UInt16> ids;
    } cases[] = {
        {{0.0f, 0.0f, 2.0f, 2.0f}, {7}},       // the four-cell item once
        {{1.2f, 1.2f, 1.3f, 1.3f}, {7}},       // one of its cells
        {{-0.9f, -0.9f, -0.8f, -0.8f}, {9}},   // a negative cell
        {{-0.1f, -0.1f, -0.05f, -0.05f}, {9}}, // still cell (-1, -1)
        {{5.0f, 5.0f, 6.0f, 6.0f}, {}},        // outside every inserted cell
    };
    for (const Case& c : cases)
    {
        UInt16 ids[8];
        const int n = grid->QueryItems(c.box[0], c.box[1], c.box[2], c.box[3], ids, 8);
        EXPECT_EQ(c.ids, std::vector<UInt16>(ids, ids + n)) << c.box[0] << ", " << c.box[1];
    }

    grid->Clear(1.0f, 1.0f);
    UInt16 ids[8];
    EXPECT_EQ(0, grid->QueryItems(-2.0f, -2.0f, 2.0f, 2.0f, ids, 8));
}

TEST(NeighbourGrid, FullPoolDropsTheRestAndQueriesStopAtMax)
{
    GridPtr grid = MakeGrid(5, 1.0f);
    grid->AddItem(1, 0.5f, 0.5f, 1.5f, 1.5f); // 4 items
    grid->AddItem(2, 0.5f, 0.5f, 1.5f, 1.5f); // only its first cell (0, 0) fits
    grid->AddItem(3, 0.5f, 0.5f, 0.6f, 0.6f); // dropped
    UInt16 ids[8];
    int n = grid->QueryItems(1.2f, 1.2f, 1.3f, 1.3f, ids, 8);
    EXPECT_EQ(std::vector<UInt16>({1}), std::vector<UInt16>(ids, ids + n));
    n = grid->QueryItems(0.2f, 0.2f, 0.3f, 0.3f, ids, 8);
    // The item added last comes first within a cell, so a query cut off at one id, as below, keeps
    // the newer one.
    EXPECT_EQ(std::vector<UInt16>({2, 1}), std::vector<UInt16>(ids, ids + n));
    EXPECT_EQ(1, grid->QueryItems(0.2f, 0.2f, 0.3f, 0.3f, ids, 1));
}
