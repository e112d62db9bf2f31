#pragma once
// The packing tree of texture atlases: every insertion cuts a free leaf into the piece it needs and
// the rest, so each rectangle lands in the first free place of a left-first walk.

#include <memory>

// In a namespace of its own: the terrain's spatial tree of trees has a TreeNode too.
namespace AtlasPacking
{
struct TreeNode
{
    TreeNode(float x, float y, float width, float height) : m_X(x), m_Y(y), m_Width(width), m_Height(height)
    {
    }

    // The leaf taken for a width x height piece with padding around it, or null when none is free.
    // alignTo4 keeps cuts on multiples of 4 so compressed blocks can be copied whole.
    TreeNode* Insert(int width, int height, int padding, bool alignTo4);

    std::unique_ptr<TreeNode> m_Left;  // null for a leaf
    std::unique_ptr<TreeNode> m_Right; // null for a leaf
    float m_X, m_Y, m_Width, m_Height; // in atlas pixels
    bool m_Taken = false;              // a leaf holding a piece
};
} // namespace AtlasPacking
