#pragma once
// Behaviour: the base of every component that can be switched on and off and may take part in the
// per-frame updates (scripts, cameras, lights, audio sources ...). A behaviour is added to its manager
// exactly while it is enabled and its game object is active; what "added" means is up to the concrete
// class (a script links its list nodes into the behaviour lists, a camera joins the camera list).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"

class Behaviour : public Zelta::Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Behaviour, Component)
    DECLARE_OBJECT_SERIALIZE()

public:
    Behaviour(MemLabelId label, ObjectCreationMode mode);

    // ---- virtual operations added by Behaviour, in slot order ----------------------------------------
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Stores the switch and applies the state rule; nothing when the value is unchanged.
    virtual void SetEnabled(bool enabled);
    // Every concrete class says what joining and leaving its manager means.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAdded; }

    // The state rule with "active" standing for the game object's state.
    void UpdateEnabledState(bool active);

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    void Deactivate(DeactivateOperation operation) override;

    // Create the four behaviour lists (Update, FixedUpdate, LateUpdate, pre-render) and destroy them.
    static void InitializeClass();
    static void CleanupClass();

protected:
    ~Behaviour() override = default;

private:
    // Adds (flag set first) or removes (flag cleared first) when shouldRun differs from the flag.
    void ApplyStateRule(bool shouldRun);
    bool ShouldRun() const;

    UInt8 m_Enabled; // the user's switch; serialized as a byte
    bool m_IsAdded;  // AddToManager was called and RemoveFromManager not since
};
