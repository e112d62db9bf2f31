#pragma once
// AudioFilter: the abstract base of the built-in audio filters. Each wraps one kit effect unit of a
// fixed type and pushes its stored settings to it as unit parameters. A filter does nothing by itself:
// the AudioSource or AudioListener on the same game object puts its unit in their chain. Disabled, the
// unit stays where it is, bypassed. Serialized: only the Behaviour fields.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/GameCode/Behaviour.h"

#include <vector>

class AudioFilter : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(AudioFilter, Behaviour)
public:
    // A filter class without a unit.
    static constexpr int kNoUnitType = 65536;

    AudioFilter(MemLabelId label, ObjectCreationMode mode, int unitType = kNoUnitType)
        : Behaviour(label, mode), m_UnitType(unitType), m_DSP(nullptr)
    {
    }

    // The unit, made on first use (bypassed while the filter is disabled); null without a kit system.
    AudioKit::DSP* GetDSP();
    AudioKit::DSP* GetExistingDSP() const { return m_DSP; }
    // Releases the unit (the kit closing, the owner cleaning up, destruction).
    void ReleaseDSP();
    // Pushes the settings to the unit when there is one.
    void Update() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

protected:
    ~AudioFilter() override;

    // Enabled: the unit is made when missing, gets the settings, and stops being bypassed.
    void AddToManager() override;
    // Disabled: the unit is bypassed.
    void RemoveFromManager() override;
    // One SetUnitParameter per setting, in index order.
    virtual void PushParameters() = 0;
    void SetUnitParameter(int index, float value);
    // A script setter: stores the value, keeps it in range and pushes the settings.
    template <class T> void SetSetting(T& field, T value)
    {
        field = value;
        CheckConsistency();
        Update();
    }

private:
    int m_UnitType;
    AudioKit::DSP* m_DSP;
};

// The effect units of `gameObject`'s filters and script filters, in component order; `create` makes
// missing ones. Both functions leave a game object being destroyed alone (its filters go with it).
void CollectFilterUnits(const Zelta::GameObject& gameObject, std::vector<AudioKit::DSP*>& units, bool create);
// Releases the units of `gameObject`'s filters, and of its script filters when asked (null: nothing).
void ReleaseFilterUnits(Zelta::GameObject* gameObject, bool withScriptFilters);
