/*
 * Stores and edits the per-patch instance counts of a terrain's detail layers. The grid is sized
 * first; until it has patches, reads and writes log an error and stop. Rectangle calls then go
 * through one shared walk that cuts the rectangle into patch-local cell ranges and hands each to a
 * callback. Each patch keeps two parallel arrays: slot s of layerIndices owns the s-th block of
 * samples x samples counts in numberOfObjects. Code that adds or removes a slot must change both
 * together.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <numeric>

namespace
{
const char kZeroDetailResolution[] = "Terrain has zero detail resolution";
// The largest patch array a resolution may ask for. The patch count's own cap of 10000 per side would
// allow 10^8 patches (8 GB), which a script can ask for and no player can allocate.
constexpr size_t kMaximumPatchGridBytes = size_t(1) << 30;
} // namespace

// Visits patches row by row and does nothing when the grid fails HasValidGrid. Callers must rule
// out a patch count of zero first, since that passes HasValidGrid but would leave clamp with an
// upper bound of -1.
template <class Visit>
void DetailDatabase::ForEachPatchInRectangle(int xBase, int yBase, int totalWidth, int totalHeight,
                                             Visit visit) const
{
    if (!HasValidGrid())
        return;
    const int samples = m_PatchSamples;
    const int last = m_PatchCount - 1;
    // With 8 samples, xBase 10 and width 10 select columns 1 and 2: column 1 gives local cells 2
    // to 7, column 2 gives cells 0 to 3. Clamping also maps a rectangle wholly outside the grid
    // onto an edge patch, where the empty-range test below drops it.
    const int firstColumn = std::clamp(xBase / samples, 0, last);
    const int lastColumn = std::clamp((xBase + totalWidth) / samples, 0, last);
    const int firstRow = std::clamp(yBase / samples, 0, last);
    const int lastRow = std::clamp((yBase + totalHeight) / samples, 0, last);
    for (int py = firstRow; py <= lastRow; ++py)
        for (int px = firstColumn; px <= lastColumn; ++px)
        {
            // Only cells inside the rectangle: one starting past the far edge reaches none.
            const int x0 = std::max(xBase - px * samples, 0);
            const int x1 = std::min(xBase + totalWidth - px * samples, samples);
            const int y0 = std::max(yBase - py * samples, 0);
            const int y1 = std::min(yBase + totalHeight - py * samples, samples);
            if (x0 >= x1 || y0 >= y1)
                continue;
            visit(size_t(px + py * m_PatchCount), px, py, x0, x1, y0, y1);
        }
}

void DetailDatabase::SetDetailResolution(int detailResolution, int resolutionPerPatch)
{
    // No patch size would divide by zero: the smallest is taken.
    const int perPatch = resolutionPerPatch != 0 ? resolutionPerPatch : 8;
    // The division uses the size before it is clamped to 8 to 1000: a resolution of 64 with 4 per
    // patch makes 16 patches a side, each of 8 cells. A negative quotient gives an empty grid.
    const int patchCount = std::clamp(detailResolution / perPatch, 0, 10000);
    const size_t patches = size_t(patchCount) * size_t(patchCount);
    // Dividing the limit avoids overflowing a byte count. The test comes before any member
    // changes, so a refusal leaves the old grid whole.
    if (patches > kMaximumPatchGridBytes / sizeof(DetailPatch))
    {
        ErrorString(Format("A detail resolution of %d with %d per patch asks for %d x %d patches, which cannot "
                           "be allocated; the detail layers are kept as they were",
                           detailResolution, resolutionPerPatch, patchCount, patchCount));
        return;
    }
    m_PatchCount = patchCount;
    m_PatchSamples = std::clamp(perPatch, 8, 1000);
    // Clearing first makes resize build every patch anew instead of keeping the old leading ones.
    m_Patches.clear();
    m_Patches.resize(patches);
}

void DetailDatabase::GetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex,
                              int* buffer) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString(kZeroDetailResolution);
        return;
    }
    const int samples = m_PatchSamples;
    ForEachPatchInRectangle(
        xBase, yBase, totalWidth, totalHeight,
        [&](size_t index, int px, int py, int x0, int x1, int y0, int y1)
        {
            const DetailPatch& patch = m_Patches[index];
            for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
            {
                // A loaded patch may hold fewer counts than its slots need; such a slot is skipped
                // rather than read past the end.
                if (patch.layerIndices[slot] != detailIndex ||
                    (slot + 1) * size_t(samples * samples) > patch.numberOfObjects.size())
                    continue;
                const UInt8* counts = patch.numberOfObjects.data() + slot * size_t(samples * samples);
                // Local cells become database cells, then buffer cells: with 8 samples, xBase 10
                // and px 1, x = 2 is database cell 10 and so buffer column 0.
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        buffer[(py * samples + y - yBase) * totalWidth + (px * samples + x - xBase)] =
                            counts[y * samples + x];
            }
        });
}

// The returned slot stays valid only until a slot is erased from the patch. The index is narrowed
// to a byte, so callers must pass 0 to 255.
size_t DetailDatabase::AddLayerIndex(int prototypeIndex, DetailPatch& patch) const
{
    const auto found = std::find(patch.layerIndices.begin(), patch.layerIndices.end(), UInt8(prototypeIndex));
    if (found != patch.layerIndices.end())
        return size_t(found - patch.layerIndices.begin());
    patch.layerIndices.push_back(UInt8(prototypeIndex));
    patch.numberOfObjects.resize(patch.numberOfObjects.size() + size_t(m_PatchSamples * m_PatchSamples), 0);
    return patch.layerIndices.size() - 1;
}

void DetailDatabase::SetLayers(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex,
                               const int* buffer)
{
    // Slots name their prototype in a byte.
    if (detailIndex < 0 || detailIndex > 255 || detailIndex >= int(m_DetailPrototypes.size()))
    {
        ErrorString("Detail index out of bounds in DetailDatabase.SetLayers");
        return;
    }
    if (m_PatchCount < 1)
    {
        ErrorString(kZeroDetailResolution);
        return;
    }
    const int samples = m_PatchSamples;
    const size_t slotSize = size_t(samples * samples);
    ForEachPatchInRectangle(
        xBase, yBase, totalWidth, totalHeight,
        [&](size_t index, int px, int py, int x0, int x1, int y0, int y1)
        {
            DetailPatch& patch = m_Patches[index];
            const size_t slot = AddLayerIndex(detailIndex, patch);
            // A loaded patch short of counts for its slots is made whole rather than overrun.
            if (patch.numberOfObjects.size() < (slot + 1) * slotSize)
                patch.numberOfObjects.resize((slot + 1) * slotSize, 0);
            // Taken only after the resizes above, which may move the array's storage.
            UInt8* counts = patch.numberOfObjects.data() + slot * slotSize;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                {
                    const int wanted =
                        buffer[(py * samples + y - yBase) * totalWidth + (px * samples + x - xBase)];
                    const UInt8 count = UInt8(std::clamp(wanted, 0, 255));
                    if (counts[y * samples + x] != count)
                    {
                        counts[y * samples + x] = count;
                        patch.dirty = true;
                    }
                }
            // The sum covers the whole slot, not just the rectangle, so counts elsewhere in the
            // patch keep it alive. A slot just added for an all-zero write is removed here again.
            if (std::accumulate(counts, counts + slotSize, 0) == 0)
            {
                // Erasing the block and its index together keeps later slots matched to their
                // counts.
                const auto start = patch.numberOfObjects.begin() + long(slot * slotSize);
                patch.numberOfObjects.erase(start, start + long(slotSize));
                patch.layerIndices.erase(patch.layerIndices.begin() + long(slot));
            }
        });
    // The dirty flags are still set while the users are told, and cleared only afterwards;
    // swapping the two calls would hide which patches changed.
    m_Owner.UpdateUsers(kDetailsChanged);
    ResetDirtyDetails();
}

// Works by patch, not by cell: a prototype is reported even if its counts inside the rectangle are
// all zero. The buffer needs room for up to one entry per prototype; passing null first yields the
// exact count.
int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight,
                                       int* buffer) const
{
    if (m_PatchCount < 1)
    {
        ErrorString(kZeroDetailResolution);
        return 0;
    }
    std::vector<bool> used(m_DetailPrototypes.size(), false);
    ForEachPatchInRectangle(xBase, yBase, totalWidth, totalHeight,
                            [&](size_t index, int, int, int, int, int, int)
                            {
                                // Flags merge repeats across patches, and stored indices beyond
                                // the prototype list are ignored.
                                for (UInt8 prototype : m_Patches[index].layerIndices)
                                    if (prototype < used.size())
                                        used[prototype] = true;
                            });
    int count = 0;
    for (size_t prototype = 0; prototype < used.size(); ++prototype)
        if (used[prototype])
        {
            if (buffer != nullptr)
                buffer[count] = int(prototype);
            ++count;
        }
    return count;
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = false;
}

void DetailDatabase::RemoveDetailPrototype(int)
{
    ErrorString("only implemented in editor");
}
