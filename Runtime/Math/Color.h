#pragma once
// ColorRGBAf: four float channels r, g, b, a, nominally 0..1. ColorRGBA32: four bytes r, g, b, a in
// that memory order (serialized as one UInt32 with r in the low byte on little-endian machines).

#include "Runtime/Math/FloatConversion.h"

#include <cstring>
#include <type_traits>

// The byte-swapping writer; named here only to recognise it (Runtime/Serialize defines it).
template <bool kSwap> class StreamedBinaryWrite;

struct ColorRGBAf
{
    float r, g, b, a;

    // Serialized as "ColorRGBA".
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }

    ColorRGBAf() = default; // left uninitialized, as the other maths types
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA)
    {
    }

    void Set(float inR, float inG, float inB, float inA)
    {
        r = inR;
        g = inG;
        b = inB;
        a = inA;
    }

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    ColorRGBAf& operator+=(const ColorRGBAf& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    ColorRGBAf& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }
    // Channel-wise product.
    ColorRGBAf& operator*=(const ColorRGBAf& c)
    {
        r *= c.r;
        g *= c.g;
        b *= c.b;
        a *= c.a;
        return *this;
    }
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}
inline ColorRGBAf operator*(float s, const ColorRGBAf& c)
{
    return c * s;
}
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}

inline ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t)
{
    return from + (to - from) * t;
}

struct ColorRGBA32
{
    UInt8 r, g, b, a;

    // Serialized as "ColorRGBA", version 2: one "rgba" "UInt32" (flag 0x1) holding the bytes r, g, b, a
    // in memory order. The byte-swapping transfers swap the word once more, so the bytes keep that order.
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        UInt32 word = AsUInt32();
        const bool swapping =
            transfer.ConvertEndianess() || std::is_same_v<TransferFunction, StreamedBinaryWrite<true>>;
        if (swapping)
            word = SwapWordBytes(word);
        transfer.Transfer(word, "rgba", 0x1);
        if (swapping)
            word = SwapWordBytes(word);
        *this = FromUInt32(word);
    }
    static UInt32 SwapWordBytes(UInt32 word)
    {
        return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
    }

    ColorRGBA32() = default; // left uninitialized, as the other maths types
    constexpr ColorRGBA32(UInt8 inR, UInt8 inG, UInt8 inB, UInt8 inA) : r(inR), g(inG), b(inB), a(inA) {}
    // Channel by channel through NormalizedToByte (clamped, NaN gives 0).
    ColorRGBA32(const ColorRGBAf& c)
        : r(NormalizedToByte(c.r)), g(NormalizedToByte(c.g)), b(NormalizedToByte(c.b)),
          a(NormalizedToByte(c.a))
    {
    }

    // The four bytes as one word in memory order (r in the low byte on this little-endian target).
    UInt32 AsUInt32() const
    {
        UInt32 word;
        std::memcpy(&word, &r, sizeof(word));
        return word;
    }
    static ColorRGBA32 FromUInt32(UInt32 word)
    {
        ColorRGBA32 c;
        std::memcpy(&c.r, &word, sizeof(word));
        return c;
    }

    // Every channel times (k + 1) / 256, rounded down, for k in 0..255: 255 keeps the colour, 0 clears it
    // (alpha too). r and b, then g and a, sit in the low bytes of two 16-bit lanes, so one multiplication
    // scales each pair without a carry (255 * 256 fits a lane).
    ColorRGBA32 Scale(int k) const
    {
        const UInt32 word = AsUInt32();
        const UInt32 factor = UInt32(k) + 1;
        const UInt32 redBlue = ((word & 0x00FF00FFu) * factor >> 8) & 0x00FF00FFu;
        const UInt32 greenAlpha = ((word >> 8) & 0x00FF00FFu) * factor & 0xFF00FF00u;
        return FromUInt32(redBlue | greenAlpha);
    }

    // Each byte divided by 255 (a true division: multiplying by 1/255 can differ in the last bit).
    operator ColorRGBAf() const { return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

    UInt8& operator[](int i) { return (&r)[i]; }
    const UInt8& operator[](int i) const { return (&r)[i]; }

    bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }
};

static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is stored as one 32-bit word");
