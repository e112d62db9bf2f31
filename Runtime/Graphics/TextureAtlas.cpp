/*
 * Places a set of textures as rectangles in one atlas texture and copies their pixels there.
 * PackTextureAtlas reduces the caller's list to distinct textures, hands them to
 * PackTexturesIntoAtlas and spreads the resulting rectangles back over the list. The packer
 * settles packed sizes and an atlas mode, tries tree after tree, first with a growing atlas and
 * then with shrinking textures, and initializes the atlas only once a tree holds every piece. The
 * copy functions read positions from the tree's nodes, so the tree must stay alive until they are
 * done.
 */
#include "Runtime/Graphics/TextureAtlas.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAtlasTree.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Shrink rounds at the maximum size before packing gives up.
const int kMaxAtlasShrinkRounds = 100;

// Ordered from the most to the least demanding on the inputs; the values index kAtlasFormats, so
// both must keep the same order.
enum AtlasMode
{
    kAtlasModeDXT1,
    kAtlasModeDXT5,
    kAtlasModeUncompressed
};

struct PackedTexture
{
    Texture2D* texture;
    int width; // packed size: the data size, halved or shrunk to fit
    int height;
    // Not owned. A failed attempt destroys its tree and leaves this dangling until the next
    // attempt sets it again, so read it only after a success.
    AtlasPacking::TreeNode* node; // its leaf in the successful attempt's tree
};

long long PackedArea(const PackedTexture& entry)
{
    // Widened before multiplying: 65536 x 65536 is 2^32, which an int cannot hold.
    return (long long)entry.width * entry.height;
}

int AtlasNextPowerOfTwo(long long value)
{
    // Gives 1 for values up to 1 and 256 for 173; the cap at 2^30 keeps the shift from overflowing
    // an int.
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// Sets the packed sizes (halving sides above the maximum) and returns the atlas mode they allow.
AtlasMode PrepareAtlasTextures(std::vector<PackedTexture>& packed, int maxSize, bool& anyMipMaps)
{
    AtlasMode mode = kAtlasModeDXT1;
    bool anyWithoutMipMaps = false;
    anyMipMaps = false;
    for (PackedTexture& entry : packed)
    {
        entry.width = entry.texture->GetDataWidth();
        entry.height = entry.texture->GetDataHeight();
        // Each side is halved on its own, so proportions can change: with a maximum of 1024, 3000
        // x 1000 becomes 750 x 1000. Sides of 4 or less are left alone.
        while ((entry.width > maxSize && entry.width > 4) || (entry.height > maxSize && entry.height > 4))
        {
            if (entry.width > maxSize && entry.width > 4)
                entry.width /= 2;
            if (entry.height > maxSize && entry.height > 4)
                entry.height /= 2;
            // A resized texture needs its pixels resampled, which copying whole blocks cannot do.
            mode = kAtlasModeUncompressed;
        }
        const int format = entry.texture->GetTextureFormat();
        // The mode only moves towards uncompressed: DXT5 raises it from DXT1 alone, and one
        // texture of another format settles it whatever follows.
        if (format == kTexFormatDXT5 && mode == kAtlasModeDXT1)
            mode = kAtlasModeDXT5;
        else if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
            mode = kAtlasModeUncompressed;
        (entry.texture->HasMipMap() ? anyMipMaps : anyWithoutMipMaps) = true;
    }
    // Textures without mip maps would leave the lower levels of a compressed atlas empty, since
    // PackTextureAtlas rebuilds mip maps for uncompressed atlases only.
    if (anyMipMaps && anyWithoutMipMaps)
        mode = kAtlasModeUncompressed;
    return mode;
}

// One attempt at a width x height atlas: the tree when every texture found a leaf, else null.
std::unique_ptr<AtlasPacking::TreeNode> TryPackAtlas(std::vector<PackedTexture>& packed, const std::vector<size_t>& order,
                                       int width, int height, int padding, bool alignTo4)
{
    auto root = std::make_unique<AtlasPacking::TreeNode>(0.0f, 0.0f, float(width), float(height));
    for (size_t index : order)
    {
        // Pieces go in by the given order, but the leaf is stored in the entry itself, so packed
        // keeps the caller's order.
        PackedTexture& entry = packed[index];
        entry.node = root->Insert(entry.width, entry.height, padding, alignTo4);
        if (entry.node == nullptr)
            return nullptr;
    }
    return root;
}

// Copies whole DXT blocks level by level while the node stays on block boundaries.
void CopyCompressedIntoAtlas(Texture2D& atlas, const PackedTexture& entry)
{
    const Texture2D& texture = *entry.texture;
    if (texture.GetRawImageData() == nullptr)
    {
        ErrorString("Could not read texture data for texture '" + std::string(texture.GetName()) +
                    "'. Make sure that Read/Write access is enabled in the texture importer advanced "
                    "settings\n");
        return;
    }
    const int atlasFormat = atlas.GetTextureFormat(), format = texture.GetTextureFormat();
    // A DXT block covers 4 x 4 pixels, in 8 bytes for DXT1 and 16 for DXT5.
    const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(texture.GetMipmapCount(), atlas.GetMipmapCount());
    int x = int(entry.node->m_X), y = int(entry.node->m_Y);
    int nodeWidth = int(entry.node->m_Width), nodeHeight = int(entry.node->m_Height);
    int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    int atlasWidth = atlas.GetDataWidth(), atlasHeight = atlas.GetDataHeight();
    for (int level = 0; level < levels; ++level)
    {
        const UInt8* source =
            texture.GetRawImageData() +
            CalculateMipMapsSize(texture.GetDataWidth(), texture.GetDataHeight(), format, level);
        // The byte offset of the level plus that of the block. At x 8, y 16 in a DXT1 level 256
        // wide, the block index is 4 * 64 + 2 = 258, which is 2064 bytes into the level.
        UInt8* destination =
            atlas.GetRawImageData() +
            CalculateMipMapsSize(atlas.GetDataWidth(), atlas.GetDataHeight(), atlasFormat, level) +
            size_t((y / 4) * (atlasWidth / 4) + x / 4) * blockBytes;
        // The formats differ only for a DXT1 texture in a DXT5 atlas; PrepareAtlasTextures sends
        // every other mixture down the uncompressed path.
        if (format == atlasFormat)
            CopyCompressedImageBlocks(format, source, width, height, destination, atlasWidth, atlasHeight,
                                      false);
        else
            ConvertDXT1ToDXT5(source, width, height, destination, atlasWidth);
        x /= 2;
        y /= 2;
        nodeWidth /= 2;
        nodeHeight /= 2;
        // A compressed level is never smaller than one block, so the sizes stop at 4 while the
        // position keeps halving.
        width = std::max(4, width / 2);
        height = std::max(4, height / 2);
        atlasWidth = std::max(4, atlasWidth / 2);
        atlasHeight = std::max(4, atlasHeight / 2);
        // Past this point the piece would start inside a block or share one with its neighbour. A
        // 16 x 16 node at x 8, y 0 gets two levels: x is 4 for the second and would be 2 for the
        // third.
        if (x % 4 != 0 || y % 4 != 0 || nodeWidth < 4 || nodeHeight < 4)
            break;
    }
}

// Blits each level into its rectangle, converting compressed sources through an RGBA32 temporary.
void CopyUncompressedIntoAtlas(Texture2D& atlas, const PackedTexture& entry, int padding)
{
    const Texture2D& texture = *entry.texture;
    const int levels = std::min(texture.GetMipmapCount(), atlas.GetMipmapCount());
    int x = int(entry.node->m_X), y = int(entry.node->m_Y);
    // Insert takes only leaves at least as large as the piece plus padding, so this comes to the
    // packed size and the padding is never written.
    int copyWidth = std::min(entry.width, std::max(1, int(entry.node->m_Width) - padding));
    int copyHeight = std::min(entry.height, std::max(1, int(entry.node->m_Height) - padding));
    int packedWidth = entry.width, packedHeight = entry.height;
    for (int level = 0; level < levels; ++level)
    {
        ImageReference atlasLevel;
        atlas.GetWriteImageReference(&atlasLevel, 0, level);
        const ImageReference destination = atlasLevel.ClipImage(x, y, copyWidth, copyHeight);
        ImageReference source;
        // Declared outside the branch because source may refer to its pixels until the blit is
        // done.
        Image extracted;
        if (!texture.GetWriteImageReference(&source, 0, level))
        {
            // Made at the packed size of this level, so the extraction already delivers the size
            // the atlas needs.
            extracted.SetImage(packedWidth, packedHeight, kTexFormatRGBA32, true);
            // A texture without data logs why here; its area stays empty.
            if (!texture.ExtractImage(&extracted))
                return;
            source = extracted;
        }
        // The sizes differ when the texture was halved or shrunk for packing; the blit then gets
        // another mode to fit the source to the rectangle.
        const bool sameSize =
            source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight();
        BlitImage(source, destination, sameSize ? 0 : 2);
        x /= 2;
        y /= 2;
        copyWidth /= 2;
        copyHeight /= 2;
        packedWidth = std::max(1, packedWidth / 2);
        packedHeight = std::max(1, packedHeight / 2);
    }
}
} // namespace

bool PackTexturesIntoAtlas(Texture2D& atlas, int maxSize, int count, Texture2D* const* textures, Rectf* rects,
                           int padding, int initFlags)
{
    // Nothing to place: sizing an atlas from an area of zero would divide by zero.
    if (count <= 0)
        return true;
    const int maxSide = std::max(maxSize, 8);
    std::vector<PackedTexture> packed(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        packed[size_t(i)].texture = textures[i];
    bool anyMipMaps = false;
    AtlasMode mode = PrepareAtlasTextures(packed, maxSide, anyMipMaps);

    // Sorting indices instead of entries keeps packed[i], and with it rects[i], in step with
    // textures[i].
    std::vector<size_t> order(packed.size());
    long long area = 0;
    for (size_t i = 0; i < packed.size(); ++i)
    {
        order[i] = i;
        area += PackedArea(packed[i]);
    }
    // Largest first, while the free space is still in big pieces; small textures then fill the
    // leftover strips.
    std::sort(order.begin(), order.end(),
              [&packed](size_t a, size_t b) { return PackedArea(packed[a]) > PackedArea(packed[b]); });
    // A first guess from the area alone, ignoring padding. Three 100 x 100 textures have area
    // 30000 and root 173, giving width 256; 30000 / 256 = 117 gives height 128.
    int width = std::min(AtlasNextPowerOfTwo(std::llround(std::sqrt(double(area)))), maxSide);
    int height = std::min(AtlasNextPowerOfTwo(area / width), maxSide);

    int shrinkRounds = 0;
    std::unique_ptr<AtlasPacking::TreeNode> root;
    // Each failed attempt changes the sizes and starts over with a new tree. While there is room
    // to grow, the height doubles if it is not above the width, otherwise the width does. Three
    // 100 x 100 textures without padding fail at 256 x 128, where only two fit side by side, and
    // succeed at 256 x 256.
    while ((root = TryPackAtlas(packed, order, width, height, padding, mode != kAtlasModeUncompressed)) ==
           nullptr)
    {
        if (width == maxSide && height == maxSide)
        {
            // The atlas cannot grow further, so the textures lose a quarter of each side, 100
            // becoming 75 and then 56. Those with a side of 4 or less keep their size, so a great
            // many of them may never fit, and the round limit ends the loop.
            for (PackedTexture& entry : packed)
                if (entry.width > 4 && entry.height > 4)
                {
                    entry.width = entry.width * 3 / 4;
                    entry.height = entry.height * 3 / 4;
                }
            // Scaled textures cannot be copied as blocks; the next attempt also drops the
            // alignment to 4.
            mode = kAtlasModeUncompressed;
            if (++shrinkRounds == kMaxAtlasShrinkRounds)
                return false;
        }
        // Doubling stops at the maximum, which need not be a power of two.
        else if (width == maxSide || (height != maxSide && height <= width))
            height = std::min(height * 2, maxSide);
        else
            width = std::min(width * 2, maxSide);
    }

    static const int kAtlasFormats[] = {kTexFormatDXT1, kTexFormatDXT5, kTexFormatARGB32};
    const int flags = (anyMipMaps ? kTextureInitMipMapFlag : 0) | initFlags;
    if (!atlas.InitTexture(width, height, kAtlasFormats[mode], flags, 1))
        return false;
    // Padding, unused space and textures without readable data are never written by the copies and
    // so stay zero.
    std::memset(atlas.GetRawImageData(), 0, size_t(atlas.GetCompleteImageSize()));

    for (size_t i = 0; i < packed.size(); ++i)
    {
        const float x = packed[i].node->m_X, y = packed[i].node->m_Y;
        const float w = float(width), h = float(height);
        // Built from the packed size, not the node's, so padding lies outside. A piece 100 wide at
        // x 100 in an atlas 256 wide gets x 0.390625 and width 200/256 - 100/256 = 0.390625.
        rects[i] = Rectf(x / w, y / h, (x + float(packed[i].width)) / w - x / w,
                         (y + float(packed[i].height)) / h - y / h);
    }
    for (size_t index : order)
    {
        if (mode == kAtlasModeUncompressed)
            CopyUncompressedIntoAtlas(atlas, packed[index], padding);
        else
            CopyCompressedIntoAtlas(atlas, packed[index]);
    }
    return true;
}

bool PackTextureAtlas(Texture2D* atlas, int maxSize, int count, Texture2D* const* textures, Rectf* rects,
                      int padding, bool apply, bool makeNoLongerReadable)
{
    maxSize = std::min(maxSize, GetGraphicsCaps().maxTextureSize);
    // Padding below 0 or beyond the largest texture (where a size plus the padding overflows) would make
    // the packing tree split without end.
    padding = std::clamp(padding, 0, GetGraphicsCaps().maxTextureSize);
    // Repeats share one place in the atlas. The list A, null, A, B gives distinct A, B and slots
    // 0, -1, 0, 1.
    std::vector<Texture2D*> distinct;
    std::vector<int> slot(size_t(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
            continue;
        const auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // For a new texture found is the end, so this is the index push_back is about to fill. It
        // must be computed first, as push_back may invalidate found.
        slot[size_t(i)] = int(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    std::vector<Rectf> packedRects(distinct.size());
    if (!PackTexturesIntoAtlas(*atlas, maxSize, int(distinct.size()), distinct.data(), packedRects.data(),
                               padding, 0))
        return false;
    for (int i = 0; i < count; ++i)
        rects[i] = slot[size_t(i)] < 0 ? Rectf(0, 0, 0, 0) : packedRects[size_t(slot[size_t(i)])];
    // With no distinct texture the atlas was never initialized here, so there is nothing to
    // upload.
    if (!apply || distinct.empty())
        return true;
    // Compressed atlases keep the levels copied block by block.
    if (!IsAnyCompressedTextureFormat(atlas->GetTextureFormat()))
        atlas->RebuildMipMap();
    // Comes after the rebuild, which works on the pixels in memory, and before AwakeFromLoad, so
    // that the upload runs with the new flags.
    if (makeNoLongerReadable)
    {
        atlas->SetIsReadable(false);
        atlas->SetIsUnreloadable(false);
    }
    atlas->AwakeFromLoad(kDefaultAwakeFromLoad);
    return true;
}
