#pragma once
// Test support of the mesh tests: the object model started once, a mesh destroyed with its scope, and a
// component that records the mesh messages it receives as an object user.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <memory>
#include <string>
#include <vector>

enum
{
    CLASS_MeshMessageRecorder = 7 // an ID the player leaves free
};

// Appends the name of every mesh message it receives.
class MeshMessageRecorder : public Component
{
    REGISTER_DERIVED_CLASS(MeshMessageRecorder, Component)
public:
    MeshMessageRecorder(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_UserNode(this) {}

    static void InitializeClass();

    ListNode<Object> m_UserNode;
    std::vector<std::string> m_Received;
};

class ScopedMesh
{
public:
    ScopedMesh() : m_Mesh(Object::Produce<Mesh>())
    {
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    ~ScopedMesh()
    {
        m_Recorder.reset();
        DestroyObjectHighLevel(m_Mesh, true);
    }
    ScopedMesh(const ScopedMesh&) = delete;
    ScopedMesh& operator=(const ScopedMesh&) = delete;

    Mesh* operator->() const { return m_Mesh; }
    Mesh& operator*() const { return *m_Mesh; }

    // A recorder linked as a user of the mesh; its list of messages starts empty.
    std::vector<std::string>& Record();

private:
    struct RecorderDeleter
    {
        void operator()(MeshMessageRecorder* recorder) const { DestroyObjectHighLevel(recorder, true); }
    };
    Mesh* m_Mesh;
    std::unique_ptr<MeshMessageRecorder, RecorderDeleter> m_Recorder;
};

// Positions (i, 2i, -i) for i = 0 .. count-1.
std::vector<Vector3f> MakePositions(UInt32 count);
// A mesh of count positions and triangles (0, 1, 2), (0, 2, 3), ... over them.
void MakeFan(Mesh& mesh, UInt32 count);
