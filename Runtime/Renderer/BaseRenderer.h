#pragma once
// BaseRenderer: the renderer state shared by scene renderers (Renderer) and intermediate renderers:
// lightmap use, shadow flags, the cached world placement and bounds, and per-renderer shader property
// overrides. It has its own virtual table; the renderer scene holds renderers through this part.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/BaseTypes.h"

class ChannelAssigns;
class Material;
class MaterialPropertyBlock;

// Where a renderer's geometry is in the world. Hot: read by culling for every renderer.
struct TransformInfo
{
    Matrix4x4f worldMatrix; // placement of the geometry (the render transform's matrix)
    AABB worldAABB;         // local bounds through worldMatrix
    AABB localAABB;         // bounds in the space of worldMatrix
    float invScale;         // 1 / uniform scale of the render transform; 1 without scale
    UInt32 transformType;   // TransformType of the render transform's chain
};

class BaseRenderer
{
public:
    explicit BaseRenderer(UInt8 rendererType);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // ---- virtual operations, in slot order ----------------------------------------------------------
    // Recomputes the transform info from the dirty flags; leaves clearing them to the caller.
    virtual void UpdateTransformInfo() = 0;
    // Recomputes the transform info when either dirty flag is set, then clears both.
    void RefreshTransformInfo();
    // The culling calls these when the renderer enters or leaves every view.
    virtual void BecameVisible() { m_IsVisibleInScene = true; }
    virtual void BecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    // Added to the sort distance of transparent geometry.
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchIndex() const { return 0; }
    // The material of a slot; an empty handle draws with the default material.
    virtual PPtr<Material> GetMaterial(int /*materialIndex*/) const { return PPtr<Material>(); }
    // Draws one sub-mesh with the applied pass's channels; renderers without geometry draw nothing.
    virtual void Render(int /*subsetIndex*/, const ChannelAssigns& /*channels*/) {}

    // Runs UpdateTransformInfo when either dirty flag is set, then clears both.
    const AABB& GetWorldAABB();
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    bool IsTransformInfoDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }

    // -1 stores 255 (no lightmap); other values outside 0..255 store 255 with an error.
    void SetLightmapIndex(int index);
    // -1 for a stored 255.
    int GetLightmapIndex() const { return m_LightmapIndex == 255 ? -1 : int(m_LightmapIndex); }
    int GetLightmapIndexRaw() const { return m_LightmapIndex; }
    // 254 is an index that still counts as not lightmapped.
    bool IsLightmapped() const { return m_LightmapIndex != 255 && m_LightmapIndex != 254; }
    bool HasLightmapIndex() const { return m_LightmapIndex != 255; }
    const Vector4f& GetLightmapST() const { return m_LightmapTilingOffset; }

    UInt8 GetRendererType() const { return m_RendererType; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    MaterialPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }

protected:
    Vector4f m_LightmapTilingOffset; // scale (x, y) and offset (z, w) of lightmap coordinates
    UInt8 m_RendererType;            // the concrete renderer's kind
    UInt8 m_LightmapIndex;           // 255 = no lightmap
    bool m_CastShadows;
    bool m_ReceiveShadows;
    bool m_IsVisibleInScene; // set and cleared by the culling through the two calls above
    bool m_TransformDirty;   // world matrix must be recomputed
    bool m_BoundsDirty;      // local bounds must be recomputed
    TransformInfo m_TransformInfo;
    MaterialPropertyBlock* m_CustomProperties; // owned; null until a block is set
};
