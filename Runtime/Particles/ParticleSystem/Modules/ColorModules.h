#pragma once
// The two modules that tint particles when they are drawn: ColorModule by a gradient over the
// particle's normalized age, ColorBySpeedModule by a gradient over its speed mapped into a range. They
// multiply the colours the renderer copied out of the buffer, channel by channel.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Particles/ParticleSystem/MinMaxGradient.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() : ParticleSystemModule(false) {}

    void Update(const ParticleBuffer& particles, ColorRGBA32* colors, size_t from, size_t to) const;

    static const char* GetTypeString() { return "ColorModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }

    MinMaxGradient gradient;
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f) {}

    // The range's lower end lies at least 0.001 below its upper end.
    void CheckConsistency();
    void Update(const ParticleBuffer& particles, ColorRGBA32* colors, size_t from, size_t to) const;

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
        if (transfer.IsReading())
            CheckConsistency();
    }

    MinMaxGradient gradient;
    Vector2f range;
};

// Each channel of a scaled by the matching channel of c: (a × (c + 1)) >> 8, so 255 keeps a.
inline ColorRGBA32 MultiplyColor32(ColorRGBA32 a, ColorRGBA32 c)
{
    return ColorRGBA32(UInt8((a.r * (c.r + 1)) >> 8), UInt8((a.g * (c.g + 1)) >> 8), UInt8((a.b * (c.b + 1)) >> 8),
                       UInt8((a.a * (c.a + 1)) >> 8));
}
