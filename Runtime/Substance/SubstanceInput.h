#pragma once
// SubstanceInput: one input of a procedural package as a material stores it (its description, its
// current value, the outputs it alters), with the value and enumeration records it is made of.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cfloat>
#include <set>
#include <string>
#include <vector>

class Texture2D;

// Four floats and, for image inputs, a texture.
struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

struct SubstanceEnumItem
{
    int value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

// Value types of the kit (internalType).
enum SubstanceInputType
{
    kSubstanceFloat = 0,
    kSubstanceFloat2 = 1,
    kSubstanceFloat3 = 2,
    kSubstanceFloat4 = 3,
    kSubstanceInteger = 4,
    kSubstanceImage = 5,
    kSubstanceInteger2 = 8,
    kSubstanceInteger3 = 9,
    kSubstanceInteger4 = 10
};

// Property types the engine itself reads (type).
enum
{
    kSubstancePropertyEnum = 7,
    kSubstancePropertyTexture = 8
};

// Input flags.
enum SubstanceInputFlags : UInt32
{
    kSubstanceInputNeverHint = 0x1,
    kSubstanceInputChanged = 0x2,
    kSubstanceInputCached = 0x4,
    kSubstanceInputPushNext = 0x8,
    kSubstanceInputClamp = 0x10
};

constexpr UInt32 kSubstanceNoIndex = 0xFFFFFFFFu;

struct SubstanceInput
{
    std::string name;
    std::string label;
    std::string group;
    int type = 1;
    SubstanceValue value;
    int internalType = 0;
    UInt32 internalIndex = 0;      // index in the current kit handle; kSubstanceNoIndex when not found
    UInt32 internalIdentifier = 0; // the kit's identifier; 0 until learnt
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
    float step = 0;
    UInt32 flags = kSubstanceInputPushNext;
    std::set<UInt32> alteredTexturesUID; // high words of the outputs' identifiers
    std::vector<SubstanceEnumItem> enumValues;
    UInt32 linkerIdentifier = 0; // not stored: the identifier in the linker while packing

    static const char* GetTypeString() { return "SubstanceInput"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Strings align themselves to 4 bytes.
        transfer.Transfer(name, "name");
        transfer.Transfer(label, "label");
        transfer.Transfer(group, "group");
        transfer.Transfer(type, "type");
        transfer.Transfer(value, "value");
        transfer.Transfer(internalType, "internalType");
        transfer.Transfer(internalIndex, "internalIndex");
        transfer.Transfer(internalIdentifier, "internalIdentifier");
        transfer.Transfer(minimum, "minimum");
        transfer.Transfer(maximum, "maximum");
        transfer.Transfer(step, "step");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
        transfer.Transfer(enumValues, "enumValues");
    }
};

// The inputs a material can fix at link time (flag 0x20): their values become constants of the linked data.
inline bool IsFixedSpecialInput(const SubstanceInput& input)
{
    return input.name == "$outputsize" || input.name == "$randomseed";
}
