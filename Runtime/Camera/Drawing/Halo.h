#pragma once
// Halo: a soft glowing disc around its game object, held as a record in the scene's HaloManager while
// the component is enabled on an active game object. HaloLayer: a behaviour with no fields of its own.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"

struct MessageData;

class Halo : public Behaviour
{
    REGISTER_DERIVED_CLASS(Halo, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Halo(MemLabelId label, ObjectCreationMode mode);

    // Registers the "OnTransformChanged" handler.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    // Mid grey, opaque, size 5.
    void Reset() override;

    ColorRGBA32 GetColor() const { return m_Color; }
    float GetSize() const { return m_Size; }
    // The manager record's handle; 0 while it has none.
    int GetHandle() const { return m_Handle; }

protected:
    ~Halo() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static void OnTransformChanged(void* receiver, int messageIndex, MessageData& data);
    // Writes position, colour, size and layer into the manager record, when there is one.
    void UpdateRecord();

    ColorRGBA32 m_Color;
    float m_Size;
    int m_Handle;
};

class HaloLayer : public Behaviour
{
    REGISTER_DERIVED_CLASS(HaloLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    HaloLayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

protected:
    ~HaloLayer() override = default;
    // It joins no manager.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
