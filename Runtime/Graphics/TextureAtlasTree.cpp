/*
 * Finds room for one rectangle at a time by descending a binary tree of free areas, splitting a
 * leaf until a piece matches the request closely enough to be taken. Taken leaves are never
 * released, so a new layout needs a new tree.
 */
#include "Runtime/Graphics/TextureAtlasTree.h"

namespace
{
int AtlasCutOffset(float size, bool alignTo4)
{
    // Rounds up to a block boundary: 11 becomes 12, and 12 stays.
    const int offset = static_cast<int>(size);
    return alignTo4 ? (offset + 3) & ~3 : offset;
}
} // namespace

namespace AtlasPacking
{
TreeNode* TreeNode::Insert(int width, int height, int padding, bool alignTo4)
{
    TreeNode* node = this;
    for (;;)
    {
        // An inner node holds nothing itself: the left side is searched by recursion, the right by
        // looping.
        if (node->m_Left != nullptr)
        {
            if (TreeNode* leaf = node->m_Left->Insert(width, height, padding, alignTo4))
                return leaf;
            node = node->m_Right.get();
            continue;
        }
        if (node->m_Taken || node->m_Width < float(width + padding) ||
            node->m_Height < float(height + padding))
            return nullptr;
        // Slack of up to twice the padding is accepted rather than cut into a useless strip.
        const float spareWidth = node->m_Width - float(width);
        const float spareHeight = node->m_Height - float(height);
        const bool fitsPadded = spareWidth <= float(2 * padding) && spareHeight <= float(2 * padding);
        // A spare strip narrower than a block could not hold anything compressed anyway.
        const bool fitsBlock = alignTo4 && spareWidth < 4.0f && spareHeight < 4.0f;
        if (fitsPadded || fitsBlock)
        {
            node->m_Taken = true;
            return node;
        }
        const float x = node->m_X, y = node->m_Y, w = node->m_Width, h = node->m_Height;
        const float p = float(padding);
        // Cuts across the axis with more slack. The left part keeps the exact padded size and the
        // right starts at the aligned cut; if that leaves it no width, the size check above
        // rejects it later.
        if (spareWidth > spareHeight)
        {
            const float cut = float(AtlasCutOffset(p + float(width), alignTo4));
            node->m_Left = std::make_unique<TreeNode>(x, y, (p + float(width) + x) - x, h);
            node->m_Right = std::make_unique<TreeNode>(x + cut, y, (x + w) - (x + cut), h);
        }
        else
        {
            const float cut = float(AtlasCutOffset(p + float(height), alignTo4));
            node->m_Left = std::make_unique<TreeNode>(x, y, w, (p + float(height) + y) - y);
            node->m_Right = std::make_unique<TreeNode>(x, y + cut, w, (y + h) - (y + cut));
        }
        node = node->m_Left.get();
    }
}
} // namespace AtlasPacking
