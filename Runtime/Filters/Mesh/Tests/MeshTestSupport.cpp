/*
 * Builds simple fan meshes and records the messages a mesh sends to its users. One handler per
 * message is registered when the recorder class is initialised, and Record links a recorder to a
 * mesh so that its messages land in the returned list.
 */
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(MeshMessageRecorder, &MeshMessageRecorder::InitializeClass, nullptr, nullptr)

namespace
{
void RecordMeshTestClasses()
{
    RegisterClass_MeshMessageRecorder();
}
RECORD_TEST_CLASSES(RecordMeshTestClasses);

// The name is a template argument because the handler signature has no place for it; this needs
// arrays with static storage.
template <const char* kName> void RecordMessage(void* receiver, int, MessageData&)
{
    static_cast<MeshMessageRecorder*>(receiver)->m_Received.push_back(kName);
}
constexpr char kModify[] = "OnDidModifyMesh";
constexpr char kBounds[] = "OnDidModifyMeshBounds";
constexpr char kDelete[] = "OnDidModifyMeshDelete";
} // namespace

void MeshMessageRecorder::InitializeClass()
{
    const int id = ClassID(MeshMessageRecorder);
    GameObject::RegisterMessageHandler(id, kOnDidModifyMesh, &RecordMessage<kModify>, kMessageDataNone);
    GameObject::RegisterMessageHandler(id, kOnDidModifyMeshBounds, &RecordMessage<kBounds>, kMessageDataNone);
    GameObject::RegisterMessageHandler(id, kOnDidModifyMeshDelete, &RecordMessage<kDelete>, kMessageDataNone);
}

std::vector<std::string>& ScopedMesh::Record()
{
    // A second call destroys the earlier recorder, and the list returned for it goes too.
    m_Recorder.reset(Object::Produce<MeshMessageRecorder>());
    m_Mesh->AddObjectUser(m_Recorder->m_UserNode);
    return m_Recorder->m_Received;
}

std::vector<Vector3f> MakePositions(UInt32 count)
{
    std::vector<Vector3f> positions(count);
    for (UInt32 i = 0; i < count; ++i)
        positions[i] = Vector3f(float(i), float(2 * i), -float(i));
    return positions;
}

void MakeFan(Mesh& mesh, UInt32 count)
{
    const std::vector<Vector3f> positions = MakePositions(count);
    mesh.SetVertices(positions.data(), count);
    std::vector<UInt32> indices;
    // Written as i + 1 < count so that a count of 0 cannot wrap; below 3 no triangle results.
    for (UInt32 i = 1; i + 1 < count; ++i)
        indices.insert(indices.end(), {0, i, i + 1});
    mesh.SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles);
}
