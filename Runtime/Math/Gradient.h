#pragma once
// GradientNEW: the engine's colour gradient of up to eight colour keys and eight alpha keys over [0, 1],
// kept compactly as bytes and 16-bit times so that particle data can embed it by value. Colour and alpha
// are keyed separately but share one key array: key i carries colour key i's red, green and blue and
// alpha key i's alpha. OptimizedGradient is the merged, precomputed form for per-particle evaluation.

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/BaseTypes.h"

// A colour key as scripts give it: the colour (its alpha is ignored) and a time in 0..1.
struct GradientColorKey
{
    ColorRGBAf color;
    float time;
};

// An alpha key as scripts give it: the alpha and a time in 0..1.
struct GradientAlphaKey
{
    float alpha;
    float time;
};

// Precomputed gradient: every colour and alpha key time merged into one ascending list with the full
// colour at each. Not serialized.
struct OptimizedGradient
{
    ColorRGBA32 colors[16]; // the gradient's colour at times[j]
    UInt32 times[16];       // 16-bit key times (0..65535), ascending, no duplicates
    UInt32 invSpans[16];    // entry i >= 1: 0x1000000 / (times[i] - times[i-1]) + 1; entry 0 unused (0)
    int keyCount;           // used entries of colors and times

    // The colour at a time in 0..1 from the precomputed spans; opaque white with fewer than two keys.
    ColorRGBA32 Evaluate(float time) const;
};

// Blends two packed colours with an integer weight f in 0..256 (256 gives c1), two channels per
// multiply: red/blue in one word, green/alpha in the other, wrapping unsigned arithmetic throughout.
ColorRGBA32 LerpColor32(ColorRGBA32 c0, ColorRGBA32 c1, UInt32 f);

class GradientNEW
{
public:
    enum
    {
        kMaxNumKeys = 8
    };

    // Two opaque white colour keys and two alpha keys at times 0 and 1; the unused keys are zero.
    GradientNEW();

    // At most kMaxNumKeys keys are taken; the keys are sorted by time (stable). Fewer than two give a
    // constant: key 0 copied to key 1 at times 0 and 1.
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    void SetKeys(const GradientColorKey* colorKeys, int numColorKeys, const GradientAlphaKey* alphaKeys,
                 int numAlphaKeys);

    // Colour at a time in 0..1 in 8-bit fixed point; before the first key or after the last the
    // nearest key's value.
    ColorRGBA32 Evaluate(float time) const;

    void InitializeOptimized(OptimizedGradient& out) const;

    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    // Index 0..kMaxNumKeys-1; the unused ones are kept as stored.
    ColorRGBA32 GetKey(int index) const { return m_Keys[index]; }
    UInt16 GetColorTime(int index) const { return m_ColorTimes[index]; }
    UInt16 GetAlphaTime(int index) const { return m_AlphaTimes[index]; }

    // Serialized as "GradientNEW": "key0".."key7", "ctime0".., "atime0".., "m_NumColorKeys",
    // "m_NumAlphaKeys" (all flagged 0x1), then 4-byte alignment. Every read ends with the key-count repair.
    static const char* GetTypeString() { return "GradientNEW"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxNumKeys] = {"key0", "key1", "key2", "key3",
                                                           "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxNumKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                 "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxNumKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                 "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i], 0x1);
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], 0x1);
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], 0x1);
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", 0x1);
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", 0x1);
        transfer.Align();
        if (transfer.IsReading())
            RepairKeyCountsAfterRead();
    }

private:
    // Fewer than two keys of a kind become a constant of key 0 at times 0 and 1 (evaluation already
    // ignores counts above kMaxNumKeys).
    void RepairKeyCountsAfterRead();

    // Field order is the serialized order ("key0".."key7", "ctime0".., "atime0"..).
    ColorRGBA32 m_Keys[kMaxNumKeys];  // rgb of colour key i, alpha of alpha key i
    UInt16 m_ColorTimes[kMaxNumKeys]; // 0..65535 for 0..1; the used ones ascending
    UInt16 m_AlphaTimes[kMaxNumKeys];
    UInt8 m_NumColorKeys; // 2..8
    UInt8 m_NumAlphaKeys; // 2..8
};
