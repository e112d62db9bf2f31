#pragma once
// LODGroup: ties renderers of one object to levels of detail. Each level lists renderers and the
// screen-relative height above which it is shown. A registered group has a record in the
// LODGroupManager; the renderers it lists point back to it (the cached renderers).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class Renderer;

struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

struct LOD
{
    float screenRelativeHeight; // the level shows above this share of the screen height
    std::vector<LODRenderer> renderers;

    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(renderers, "renderers");
    }
};

class LODGroup : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(LODGroup, Component)
    DECLARE_OBJECT_SERIALIZE()

public:
    typedef std::vector<LOD> LODArray;

    LODGroup(MemLabelId label, ObjectCreationMode mode);

    // Create and destroy the LODGroupManager.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    // Keeps at most kMaximumLODLevels levels.
    void CheckConsistency() override;
    // Reference point 0, size 1, no transition band, no levels.
    void Reset() override;
    // Three levels shown above 0.6, 0.3 and 0.1 of the screen height, without renderers yet.
    void SmartReset() override;
    // Detaches the renderers and gives up the manager record.
    void Deactivate(DeactivateOperation operation) override;

    // Forces one level regardless of distance; a negative index removes the forcing.
    void ForceLOD(int index);
    // Reference point and size from the local bounds of the renderers of all levels.
    void RecalculateBounds();

    // Each stores the value and refreshes the manager record.
    void SetLocalReferencePoint(const Vector3f& point);
    void SetSize(float size);
    // Stores the levels (at most kMaximumLODLevels) and registers again.
    void SetLODs(const LODArray& lods);
    // Stores the flag and registers again; nothing when it does not change. A disabled group keeps
    // index 0, whose mask is always empty: its renderers are not drawn.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    float GetSize() const { return m_Size; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    const LODArray& GetLODs() const { return m_LODs; }
    int GetLODCount() const { return int(m_LODs.size()); }

    // The largest absolute component of the transform's lossy world scale (1 when not attached).
    float GetWorldSpaceScale() const;
    Vector3f GetWorldReferencePoint() const;
    float GetWorldSpaceSize() const { return m_Size * GetWorldSpaceScale(); }

    // The manager slot; -1 when not registered.
    int GetLODGroupIndex() const { return m_LODGroupIndex; }
    // Also rewrites the group index in the scene nodes of the cached renderers.
    void SetLODGroupIndex(int index);

    // For a renderer joining the scene: the group's index and the levels that list the renderer.
    void GetLODGroupIndexAndMask(const Renderer& renderer, SInt32& outIndex, UInt32& outMask) const;
    // A renderer going away: taken out of the cached renderers (the last one takes its place).
    void RemoveRenderer(Renderer& renderer);

protected:
    ~LODGroup() override;

private:
    // A change that can alter the world size rewrites the whole record, any other only its point.
    static void OnTransformChanged(void* receiver, int messageIndex, MessageData& data);
    void RegisterWithManager();
    // Detaches the renderers and removes the record; registers again when asked and active.
    void ReRegister(bool registerAgain);
    void RegisterCachedRenderers();
    void ClearCachedRenderers();

    Vector3f m_LocalReferencePoint;           // the group's centre in local space
    float m_Size;                             // the group's size in local space
    float m_ScreenRelativeTransitionHeight;   // cross-fade band below the first level; 0 = none
    LODArray m_LODs;                          // highest detail first
    int m_LODGroupIndex;                      // manager slot; -1 when not registered
    std::vector<Renderer*> m_CachedRenderers; // renderers whose group pointer is this group
    bool m_Enabled;                           // serialized
};
