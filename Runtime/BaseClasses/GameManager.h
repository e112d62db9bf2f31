#pragma once
// The bases of the engine's singleton managers. Global managers are loaded once per run from
// "mainData"; level managers come with each loaded scene. The player loop reaches the physics and
// networking steps through GameManager's virtual operations so that it does not depend on those
// subsystems' classes.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

class Ray;

class GameManager : public Object
{
    REGISTER_DERIVED_ABSTRACT_CLASS(GameManager, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    // ---- virtual operations added by GameManager, in slot order; no-ops here ----------------------
    virtual void PhysicsResetInterpolatedTransformPosition() {}
    virtual void PhysicsSkinnedClothUpdate() {}
    virtual void PhysicsFixedUpdate() {}
    virtual void PhysicsDynamicUpdate() {}
    virtual void PhysicsRecreateScene() {}
    virtual bool PhysicsRaycastTest(const Ray& /*ray*/, float /*distance*/, int /*layerMask*/)
    {
        return false;
    }
    virtual void PhysicsRefreshWhenPaused() {}
    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}

protected:
    // Clears every manager-context slot that points to this manager.
    ~GameManager() override;
};

class GlobalGameManager : public GameManager
{
    REGISTER_DERIVED_ABSTRACT_CLASS(GlobalGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    // The class name.
    const char* GetName() const override;

protected:
    ~GlobalGameManager() override = default;
};

class LevelGameManager : public GameManager
{
    REGISTER_DERIVED_ABSTRACT_CLASS(LevelGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    // The class name.
    const char* GetName() const override;

protected:
    ~LevelGameManager() override = default;
};
