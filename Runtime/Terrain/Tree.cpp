/*
 * Hands each tree's mesh renderer the wind that blows on it. InitializeClass registers a free
 * function for the will-render message; that function turns the receiver back into a Tree, which
 * asks the wind manager for the force over the renderer's world bounds. The result goes into the
 * renderer's own property block, so trees that share a material can still differ in wind.
 */
#include "Runtime/Terrain/Tree.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Terrain/WindZone.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(Tree, &Tree::InitializeClass, nullptr, nullptr)

namespace
{
void TreeWillRenderObject(void* receiver, int, MessageData&)
{
    static_cast<Tree*>(static_cast<Component*>(receiver))->OnWillRenderObject();
}
} // namespace

Tree::Tree(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

void Tree::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(Tree), kOnWillRenderObject, &TreeWillRenderObject,
                                       kMessageDataNone);
}

template <class TransferFunction> void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Tree)

void Tree::OnWillRenderObject()
{
    // Only a plain mesh renderer sways; a skinned one is left alone.
    MeshRenderer* renderer = GetGameObject().QueryComponentExactType<MeshRenderer>();
    if (renderer == nullptr)
        return;
    const Vector4f wind = WindManager::Get().ComputeWindForce(renderer->GetWorldAABB());
    MaterialPropertyBlock& block = renderer->GetPropertyBlock();
    // Clearing drops everything the block held, so other properties set on it earlier do not
    // survive this call.
    block.Clear();
    block.AddVector(MakeFastPropertyName("_Wind"), &wind.x);
}
