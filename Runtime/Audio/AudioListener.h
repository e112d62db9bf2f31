#pragma once
// AudioListener: the ear. Every frame (or fixed step, when its game object moves with physics) it
// feeds the kit's single 3D listener with its transform; the manager's listener added last is the one
// sources measure their distance curves against. Serialized: only the Behaviour fields.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioListener : public AudioBehaviour
{
    REGISTER_DERIVED_CLASS(AudioListener, AudioBehaviour)
public:
    AudioListener(MemLabelId label, ObjectCreationMode mode);

    void Update() override;
    void FixedUpdate() override;

    static void InitializeClass();
    // Puts the units of the game object's filters, in component order, on the kit's master group, so
    // they act on everything heard.
    void ApplyFilters();
    // Releases those units (the kit closing).
    void ReleaseFilters();

    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    // Where the listener was at its last move.
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    // The velocity handed to the kit at the last move.
    const Vector3f& GetLastVelocity() const { return m_LastVelocity; }

protected:
    ~AudioListener() override = default;

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static void OnDidAddComponent(void* receiver, int messageID, MessageData& data);
    // Resolves the automatic mode through the manager; true when `mode` is the one in force.
    bool RunsIn(int mode);
    // Hands the transform and the velocity since the last move to the kit.
    void MoveListener();

    Vector3f m_LastPosition;
    Vector3f m_LastVelocity;
    int m_VelocityUpdateMode;       // an AudioVelocityUpdateMode
    ListNode<AudioListener> m_Node; // in the manager's listener list while added
};
