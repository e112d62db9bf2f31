// Detail prototypes at run time: each one's render geometry (a prefab's single mesh, or a unit quad for
// a texture) and the one atlas that holds all their textures.

#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainChangedFlags.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
const int kAtlasHideFlags = 13;
// Upper limit on the atlas size, passed to the packer by both the loading-thread path and the
// main-thread path.
const int kAtlasMaximumSize = 2048;
const int kAtlasWrapClamp = 1;

// Turns a strided vertex channel into a packed vector. The channel must exist and hold at least
// count elements, so callers test the mesh's channel bits first for the optional ones.
template <class T> void CopyChannel(const StrideIterator<T>& channel, UInt32 count, std::vector<T>& out)
{
    out.resize(count);
    for (UInt32 i = 0; i < count; ++i)
        out[i] = channel[i];
}

// The geometry of a prefab with one material and one mesh, and the material's main texture; false
// (geometry untouched) when the prefab does not qualify.
bool SetupPrototypeMesh(DetailPrototype& prototype, GameObject& prefab, Texture2D*& texture)
{
    // The atlas gives a prototype one rectangle and the generated mesh has one material, so a
    // prefab with several materials cannot be represented.
    const Renderer* renderer = prefab.QueryComponent<Renderer>();
    if (renderer == nullptr || renderer->GetMaterialCount() != 1)
        return false;
    const Material* material = renderer->GetMaterial(0).Get();
    const MeshFilter* filter = prefab.QueryComponent<MeshFilter>();
    const Mesh* mesh = filter != nullptr ? filter->GetSharedMesh() : nullptr;
    if (material == nullptr || mesh == nullptr)
        return false;
    const UInt32 count = mesh->GetVertexCount();
    const UInt32 channels = mesh->GetAvailableChannels();
    std::vector<UInt32> indices;
    mesh->GetTriangles(indices);
    // Texture coordinates are required because they are remapped into the atlas. This is the last
    // test before anything is written, which is what keeps the geometry untouched on failure.
    if (count == 0 || (channels & (1u << kShaderChannelTexCoord0)) == 0 || indices.empty())
        return false;

    CopyChannel(mesh->GetVertexBegin(), count, prototype.vertices);
    // White stands in for missing colours: multiplied with an instance's tint it leaves the tint
    // as it is.
    if ((channels & (1u << kShaderChannelColor)) != 0)
        CopyChannel(mesh->GetColorBegin(), count, prototype.colors);
    else
        prototype.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
    if ((channels & (1u << kShaderChannelNormal)) != 0)
        CopyChannel(mesh->GetNormalBegin(), count, prototype.normals);
    else
        prototype.normals.assign(count, Vector3f(0.0f, 1.0f, 0.0f));
    CopyChannel(mesh->GetUvBegin(0), count, prototype.uvs);
    prototype.triangles.assign(indices.begin(), indices.end());
    static const FastPropertyName kMainTex = MakeFastPropertyName("_MainTex");
    // Goes through the instance ID to get the material's texture as a Texture2D. The prefab counts
    // as usable whatever comes back, so success does not promise a texture.
    texture = PPtr<Texture2D>::FromInstanceID(material->GetTexture(kMainTex).GetInstanceID()).Get();
    return true;
}

// A unit quad standing on its base, darker and transparent at the foot.
void SetupPrototypeQuad(DetailPrototype& prototype)
{
    // Left foot, left top, right top, right foot. GenerateMesh lists its billboard corners in this
    // same order, so the two must change together, along with the colours and coordinates below.
    prototype.vertices = {{-0.5f, 0.0f, 0.0f}, {-0.5f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {0.5f, 0.0f, 0.0f}};
    const ColorRGBA32 foot(160, 160, 160, 0);
    const ColorRGBA32 top(255, 255, 255, 255);
    prototype.colors = {foot, top, top, foot};
    prototype.uvs = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    prototype.triangles = {0, 1, 2, 2, 3, 0};
}
} // namespace

DetailDatabase::~DetailDatabase()
{
    // The database owns its atlas, whether it was made on the loading thread or in
    // RefreshPrototypes.
    DeleteObjectInternal(m_AtlasTexture);
}

// Rebuilds the geometry of every prototype from its source and returns one texture per prototype,
// in the same order, with null where there is none. Coordinates come out in the source's own
// range, so RemapPrototypeUVs has to follow.
std::vector<Texture2D*> DetailDatabase::SetupPrototypes()
{
    std::vector<Texture2D*> textures(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        GameObject* prefab = prototype.usePrototypeMesh != 0 ? prototype.prototype.Get() : nullptr;
        Texture2D* quadTexture = prototype.usePrototypeMesh == 0 ? prototype.prototypeTexture.Get() : nullptr;
        // A prototype set to use a mesh has no quadTexture, so a prefab that fails here is not
        // replaced by a quad but falls through to be emptied.
        if (prefab != nullptr && SetupPrototypeMesh(prototype, *prefab, textures[i]))
            continue;
        if (quadTexture != nullptr)
        {
            SetupPrototypeQuad(prototype);
            textures[i] = quadTexture;
            continue;
        }
        // Nothing to draw: no instances will be made of it. Its normals are not read then.
        prototype.vertices.clear();
        // Empty vertices are what PrototypeOfSlot tests to pass the prototype over; the slot
        // itself stays, so indices into the prototypes and atlas rectangles still line up.
        prototype.uvs.clear();
        prototype.colors.clear();
        prototype.triangles.clear();
    }
    return textures;
}

// Moves coordinates from a prototype's own texture to its rectangle in the atlas: (1, 1) in a
// rectangle at (0.5, 0) sized 0.25 by 0.5 becomes (0.75, 0.5). It works in place, so a second run
// without SetupPrototypes in between would shrink them again.
void DetailDatabase::RemapPrototypeUVs()
{
    // Bounded by both lists, as preloaded rectangles are counted by the preload list and not by
    // the prototypes.
    for (size_t i = 0; i < m_DetailPrototypes.size() && i < m_AtlasRects.size(); ++i)
    {
        const Rectf& rect = m_AtlasRects[i];
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(rect.x + rect.width * uv.x, rect.y + rect.height * uv.y);
    }
}

// Brings geometry, atlas and coordinates into step, in that order. An atlas already packed while
// loading is used once; later calls pack it anew.
void DetailDatabase::RefreshPrototypes()
{
    const std::vector<Texture2D*> textures = SetupPrototypes();
    // The preloaded rectangles are matched to prototypes by index, so the preload list has to
    // follow the prototypes' order.
    if (m_AtlasTexture != nullptr && m_AtlasPreloaded)
    {
        // Packed on the loading thread: only the upload is left.
        m_AtlasPreloaded = false;
        m_AtlasTexture->SetHideFlags(kAtlasHideFlags);
        m_AtlasTexture->SetWrapMode(kAtlasWrapClamp);
        RemapPrototypeUVs();
        m_AtlasTexture->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_IsPrototypesDirty = false;
        return;
    }
    if (m_AtlasTexture == nullptr)
    {
        // Made once and repacked on later refreshes, so the atlas stays the same object. The 2 by
        // 2 size is just a start before packing.
        m_AtlasTexture = Object::Produce<Texture2D>();
        m_AtlasTexture->Reset();
        m_AtlasTexture->SetHideFlags(kAtlasHideFlags);
        m_AtlasTexture->InitTexture(2, 2, kTexFormatARGB32, kTextureInitMipMapFlag, 1);
        m_AtlasTexture->SetWrapMode(kAtlasWrapClamp);
    }
    // The packer is handed a bare pointer, so there must be one rectangle per texture before the
    // call.
    m_AtlasRects.assign(m_DetailPrototypes.size(), Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    PackTextureAtlas(m_AtlasTexture, kAtlasMaximumSize, int(textures.size()), textures.data(), m_AtlasRects.data(),
                     0, true, false);
    RemapPrototypeUVs();
    m_IsPrototypesDirty = false;
}

void DetailDatabase::RefreshPrototypesIfDirty()
{
    if (m_IsPrototypesDirty)
        RefreshPrototypes();
}

void DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes)
{
    m_DetailPrototypes = prototypes;
    RefreshPrototypes();
    // Sent after the refresh, so that users who react find the new geometry and atlas in place.
    m_Owner.UpdateUsers(kDataReloaded);
}

// Packs the atlas ahead of time from the listed textures and leaves hide flags, wrap mode,
// coordinates and upload to RefreshPrototypes.
void DetailDatabase::SetupPreloadedAtlas()
{
    if (m_PreloadTextureAtlasData.empty())
        return;
    std::vector<Texture2D*> textures;
    for (const PPtr<Texture2D>& handle : m_PreloadTextureAtlasData)
    {
        // All textures are looked up before the atlas is touched, so giving up halfway leaves the
        // atlas and its flag as they were.
        Texture2D* texture = dynamic_pptr_cast<Texture2D>(InstanceIDToObjectThreadSafe(handle.GetInstanceID()));
        if (texture == nullptr)
            return; // the main thread packs the atlas instead
        textures.push_back(texture);
    }
    if (m_AtlasTexture == nullptr)
        m_AtlasTexture = Object::Produce<Texture2D>();
    m_AtlasTexture->Reset();
    m_AtlasTexture->AwakeFromLoadThreaded();
    m_AtlasPreloaded = true;
    m_AtlasRects.assign(textures.size(), Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    PackTextureAtlas(m_AtlasTexture, kAtlasMaximumSize, int(textures.size()), textures.data(), m_AtlasRects.data(),
                     0, false, false);
}
