/*
 * Registers the manager base classes, names global and level managers after their class, and
 * serializes all three by passing straight through to the base.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(GameManager)
IMPLEMENT_CLASS(GlobalGameManager)
IMPLEMENT_CLASS(LevelGameManager)

GameManager::~GameManager()
{
    // Runs after the derived destructors, so until this point the context may still point to a
    // manager whose derived parts are already gone.
    ClearManagerFromContext(this);
}

const char* GlobalGameManager::GetName() const
{
    return GetClassName().c_str();
}

const char* LevelGameManager::GetName() const
{
    return GetClassName().c_str();
}

// No fields: the tree of each is an empty "Base" node of its class name.
template <class TransferFunction> void GameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
template <class TransferFunction> void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
template <class TransferFunction> void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(GameManager)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(GlobalGameManager)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(LevelGameManager)
