#pragma once
// FastPropertyName: a shader property name interned into one 32-bit id, so that property sheets,
// materials and the device's built-in values compare and look properties up by integer.
//
// The top two bits tag the id: 00 an ordinary name (a running number in order of first registration),
// 01 a built-in vector, 10 a built-in matrix, 11 a built-in texture environment; for the three
// built-in kinds the low 30 bits are the index in the device layer's table (BuiltinShaderParams.h).
// Ids are not stable between processes, so serialized data always carries the names.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

enum
{
    kFastPropertyNameTagMask = (int)0xC0000000,
    kBuiltinVectorTag = 0x40000000,
    kBuiltinMatrixTag = (int)0x80000000,
    kBuiltinTexEnvTag = (int)0xC0000000,
    kFastPropertyNameIndexMask = 0x3FFFFFFF
};

struct FastPropertyName
{
    SInt32 index = -1; // -1: not set

    FastPropertyName() = default;

    // Sets index from a name: the id it already has, else a built-in id, else the next ordinary id.
    // Safe from any thread (the main thread and the loading thread both intern names).
    void SetName(const char* name);
    // The name of the id; an alias answers with its table's own name; -1 and unknown ids give
    // "<noninit>". The text belongs to the tables and lives until CleanupFastPropertyNames.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (index & kFastPropertyNameTagMask) != 0; }
    bool IsBuiltinVector() const { return (index & kFastPropertyNameTagMask) == kBuiltinVectorTag; }
    bool IsBuiltinMatrix() const { return (index & kFastPropertyNameTagMask) == kBuiltinMatrixTag; }
    bool IsBuiltinTexEnv() const
    {
        return index != -1 && (index & kFastPropertyNameTagMask) == kBuiltinTexEnvTag;
    }
    int BuiltinIndex() const { return index & kFastPropertyNameIndexMask; }

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }

    // Serialized as a structure "FastPropertyName" with one string field "name": reading interns
    // the stored name, writing stores GetName().
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        EngineString name;
        if (!transfer.IsReading())
            name = GetName();
        transfer.Transfer(name, "name");
        if (transfer.IsReading())
            SetName(name.c_str());
    }
};

// A FastPropertyName set from name.
FastPropertyName MakeFastPropertyName(const char* name);

// Frees every interned name, the table and the built-in lookup lists. The next SetName builds them
// again; ordinary ids keep counting on, so an id kept across the cleanup never names another name.
void CleanupFastPropertyNames();
