#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"

IMPLEMENT_CLASS(GameManager)
IMPLEMENT_CLASS(GlobalGameManager)
IMPLEMENT_CLASS(LevelGameManager)

GameManager::~GameManager()
{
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
