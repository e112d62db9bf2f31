#include "Runtime/Camera/RenderLoops/ForwardPassSort.h"

#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>

namespace
{
int ForwardSortInstanceID(const Object* object)
{
    return object ? object->GetInstanceID() : 0;
}

// -1, 0 or 1 for the keys both orders share after their leading keys.
int CompareForwardStateKeys(const ForwardPassEntry& a, const ForwardPassEntry& b, const RenderObjectData& da,
                            const RenderObjectData& db)
{
    if (a.IsFirst() != b.IsFirst())
        return a.IsFirst() ? -1 : 1;
    if (da.lightmapIndex != db.lightmapIndex)
        return da.lightmapIndex < db.lightmapIndex ? -1 : 1;
    if (da.staticBatchIndex != db.staticBatchIndex)
        return da.staticBatchIndex > db.staticBatchIndex ? -1 : 1;
    if (da.staticBatchIndex == 0 && da.materialIndex != db.materialIndex)
        return da.materialIndex < db.materialIndex ? -1 : 1;
    const int shaderA = ForwardSortInstanceID(da.shader), shaderB = ForwardSortInstanceID(db.shader);
    if (shaderA != shaderB)
        return shaderA < shaderB ? -1 : 1;
    const int materialA = ForwardSortInstanceID(da.material), materialB = ForwardSortInstanceID(db.material);
    if (materialA != materialB)
        return materialA < materialB ? -1 : 1;
    if (a.GetPassIndex() != b.GetPassIndex())
        return a.GetPassIndex() < b.GetPassIndex() ? -1 : 1;
    return 0;
}

// The two orders differ only in where the distance decides: first after the queue, far to near, for
// transparent objects; last before the object index, near to far, for opaque ones.
struct ForwardPassLess
{
    const RenderObjects& objects;
    bool opaque;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
    {
        const RenderObjectData& da = objects[a.objectIndex];
        const RenderObjectData& db = objects[b.objectIndex];
        if (da.queue != db.queue)
            return da.queue < db.queue;
        if (!opaque && da.sortKey != db.sortKey)
            return da.sortKey < db.sortKey;
        if (const int state = CompareForwardStateKeys(a, b, da, db))
            return state < 0;
        if (opaque && da.sortKey != db.sortKey)
            return da.sortKey > db.sortKey;
        return a.objectIndex < b.objectIndex;
    }
};
} // namespace

void SortForwardPassEntries(ForwardPassEntries& entries, const RenderObjects& objects, bool opaque)
{
    std::sort(entries.begin(), entries.end(), ForwardPassLess{objects, opaque});
}
