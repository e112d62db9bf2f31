/*
 * Pushes one stored mesh handle out to the components beside it. InitializeClass has to run first,
 * as it registers the message handler and the bounds callback. After that, loading and added
 * components go through AssignMeshToRenderer, which leaves a renderer alone when it already holds
 * the handle, while SetSharedMesh writes to the renderer every time. The emitter is reached
 * through an installed function pointer.
 */
#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/HookTables.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(MeshFilter, &MeshFilter::InitializeClass, nullptr, nullptr)

namespace
{
// Shared by all filters and null until SetMeshEmitterMeshSetter is called; AssignMeshToEmitter
// tests it first.
MeshEmitterMeshSetter s_MeshEmitterMeshSetter = nullptr;

// The first mesh particle emitter (or derived) on the filter's game object gets the mesh; storing an
// equal handle changes nothing, so no comparison is needed first.
void AssignMeshToEmitter(GameObject& gameObject, PPtr<Mesh> mesh)
{
    if (s_MeshEmitterMeshSetter == nullptr)
        return;
    if (Component* emitter = gameObject.QueryComponentImplementation(ClassID(MeshParticleEmitter)))
        s_MeshEmitterMeshSetter(*emitter, mesh);
}

// The renderer's game-object bounds fall back to this when no renderer can answer.
bool MeshFilterLocalAABB(Component& meshFilter, AABB& outBounds)
{
    // The cast is unchecked, so the caller must pass a MeshFilter.
    const Mesh* mesh = static_cast<MeshFilter&>(meshFilter).GetSharedMesh();
    // Without a mesh outBounds is left untouched; only the return value tells the caller so.
    if (mesh == nullptr)
        return false;
    outBounds = mesh->GetBounds();
    return true;
}
} // namespace

void SetMeshEmitterMeshSetter(MeshEmitterMeshSetter setter)
{
    RecordHookTableInstalled("MeshEmitterMeshSetter", setter != nullptr);
    s_MeshEmitterMeshSetter = setter;
}

void MeshFilter::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(MeshFilter), kOnDidAddComponent,
                                       &MeshFilter::OnDidAddComponent, kOnDidAddComponent.argumentType);
    // Files from before level-of-detail meshes were folded into meshes.
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");

    // The whole table is read, one entry changed and the table written back, so the entries set by
    // others survive.
    RendererServices services = GetRendererServices();
    services.getMeshFilterLocalAABB = &MeshFilterLocalAABB;
    SetRendererServices(services);
}

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(MeshFilter)

void MeshFilter::OnDidAddComponent(void* receiver, int, MessageData&)
{
    // The void pointer goes back to Component before the downcast; casting it straight to
    // MeshFilter would skip any pointer adjustment between the two types.
    static_cast<MeshFilter*>(static_cast<Component*>(receiver))->AssignMeshToRenderer();
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Stored before the game object is looked up, so a filter without one still keeps the handle
    // and can deliver it from AssignMeshToRenderer later.
    m_Mesh = mesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (MeshRenderer* renderer = gameObject->QueryComponentExactType<MeshRenderer>())
        renderer->SetSharedMesh(m_Mesh);
    AssignMeshToEmitter(*gameObject, m_Mesh);
}

Mesh* MeshFilter::GetSharedMesh() const
{
    return m_Mesh.Get();
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* instance = Mesh::GetInstantiatedMesh(m_Mesh.Get(), this);
    // Only a different mesh is pushed out: if the handle names ID 120 and the instance also has ID
    // 120, nothing is reassigned; a new copy with another ID replaces the handle here and in the
    // renderer and emitter.
    if (instance != nullptr && instance->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(instance));
    return instance;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh));
}

void MeshFilter::AssignMeshToRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    MeshRenderer* renderer = gameObject->QueryComponentExactType<MeshRenderer>();
    // Comparing handles first spares the renderer a repeated assignment each time some component
    // is added.
    if (renderer != nullptr && renderer->GetSharedMeshHandle() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
    AssignMeshToEmitter(*gameObject, m_Mesh);
}
