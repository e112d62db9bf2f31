#pragma once
// LensFlare: puts a flare asset at its game object, or, when directional, infinitely far away in the
// direction the object faces. While enabled on an active game object it holds a flare manager record.
// FlareLayer: marks its camera as one that draws flares.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Math/Color.h"

class Flare;
struct MessageData;

class LensFlare : public Behaviour
{
    REGISTER_DERIVED_CLASS(LensFlare, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    LensFlare(MemLabelId label, ObjectCreationMode mode);

    // Registers the "OnTransformChanged" handler.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    // White with alpha 0, brightness 1, ignore layers 1 and 2, not directional.
    void Reset() override;

    // Each stores, then updates the manager record when registered.
    void SetFlare(Flare* flare);
    void SetColor(const ColorRGBAf& color);
    void SetBrightness(float brightness);
    void SetDirectional(bool directional);

    Flare* GetFlare() const;
    const ColorRGBAf& GetColor() const { return m_Color; }
    float GetBrightness() const { return m_Brightness; }
    UInt32 GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(UInt32 layers);
    // The manager record index; -1 while not registered.
    int GetFlareHandle() const { return m_FlareHandle; }

protected:
    ~LensFlare() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static void OnTransformChanged(void* receiver, int messageIndex, MessageData& data);
    void UpdateFlare();

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color;
    float m_Brightness;
    BitField m_IgnoreLayers;
    bool m_Directional;
    int m_FlareHandle;
};

class FlareLayer : public Behaviour
{
    REGISTER_DERIVED_CLASS(FlareLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    FlareLayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

protected:
    ~FlareLayer() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;
};
