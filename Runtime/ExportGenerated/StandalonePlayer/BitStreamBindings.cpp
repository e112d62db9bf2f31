// Bindings of ZeltaEngine.BitStream: the stream of an OnSerializeNetworkView call, a wrapper whose
// first field holds the view's packer for the length of the call. Each value is written or read in
// place, as the packer's direction says.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NetworkBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/BitstreamPacker.h"

#include <iterator>

namespace
{
// The managed NetworkViewID: identifier, kind, level prefix.
struct ScriptingViewIDValue
{
    // Scripts pass a pointer to this struct, so the field order has to stay that of the managed
    // type. NetworkViewID is initialised in another order, and Serializen maps the fields one by
    // one.
    UInt32 id;
    UInt32 type;
    UInt32 levelPrefix;
};

// Gives the serializers the packer behind the wrapper. A null wrapper and a wrapper with no
// packer, such as one kept after its call has ended, take the same path and raise a null
// exception.
BitstreamPacker& Packer(MonoObject* self)
{
    BitstreamPacker* packer =
        self != nullptr ? static_cast<BitstreamPacker*>(GetNativePointerFromScriptingObject(self)) : nullptr;
    if (packer == nullptr)
        RaiseNullException("%s", "");
    // Relies on the raise above not returning, since packer would be null here.
    return *packer;
}

void BitStream_CUSTOM_Serializeb(MonoObject* self, int* value)
{
    BitstreamPacker& packer = Packer(self);
    // Any nonzero input is reduced to 1 before packing, so a script's 7 goes out as 1. The result
    // is stored back in both directions.
    char byte = *value != 0 ? 1 : 0;
    packer.Serialize(byte);
    *value = byte;
}

// A managed char travels as the 16-bit integer.
void BitStream_CUSTOM_Serializec(MonoObject* self, UInt16* value)
{
    BitstreamPacker& packer = Packer(self);
    // The casts keep the 16 bits: 0xFFFF becomes -1 for the packer and 0xFFFF again on the way
    // back.
    SInt16 number = SInt16(*value);
    packer.Serialize(number);
    *value = UInt16(number);
}

void BitStream_CUSTOM_Serializes(MonoObject* self, SInt16* value)
{
    Packer(self).Serialize(*value);
}

void BitStream_CUSTOM_Serializei(MonoObject* self, SInt32* value)
{
    Packer(self).Serialize(*value);
}

// maxDelta goes to the packer unchanged, as in the quaternion and vector versions below.
void BitStream_CUSTOM_Serializef(MonoObject* self, float* value, float maxDelta)
{
    Packer(self).Serialize(*value, maxDelta);
}

void BitStream_CUSTOM_INTERNAL_CALL_Serializeq(MonoObject* self, Quaternionf* value, float maxDelta)
{
    Packer(self).Serialize(*value, maxDelta);
}

void BitStream_CUSTOM_INTERNAL_CALL_Serializev(MonoObject* self, Vector3f* value, float maxDelta)
{
    Packer(self).Serialize(*value, maxDelta);
}

void BitStream_CUSTOM_INTERNAL_CALL_Serializen(MonoObject* self, ScriptingViewIDValue* value)
{
    BitstreamPacker& packer = Packer(self);
    // Reordered to level prefix, id, type; the store after Serialize reverses this, so a change to
    // either struct needs both lines changed.
    NetworkViewID viewID = {value->levelPrefix, value->id, value->type};
    packer.Serialize(viewID);
    *value = {viewID.m_ID, viewID.m_Type, viewID.m_LevelPrefix};
}

void BitStream_CUSTOM_Serialize(MonoObject* self, MonoString** value)
{
    BitstreamPacker& packer = Packer(self);
    // The script's string is converted only when writing. When reading, the incoming value is not
    // looked at and the text starts empty.
    std::string text = packer.IsWriting() ? ScriptingStringToCpp(*value) : std::string();
    packer.Serialize(text);
    // Strings are replaced, not edited in place: reading stores a new managed string, while
    // writing leaves the caller's reference alone.
    if (packer.IsReading())
        *value = ScriptingStringNew(text.c_str());
}

ScriptingBool BitStream_Get_isReading(MonoObject* self)
{
    return Packer(self).IsReading();
}

ScriptingBool BitStream_Get_isWriting(MonoObject* self)
{
    return Packer(self).IsWriting();
}

// Entry i names the function at entry i of kBitStreamBindingFunctions, so a new binding goes at
// the same position in both tables.
const char* const kBitStreamBindingNames[] = {
    "ZeltaEngine.BitStream::Serializeb",
    "ZeltaEngine.BitStream::Serializec",
    "ZeltaEngine.BitStream::Serializes",
    "ZeltaEngine.BitStream::Serializei",
    "ZeltaEngine.BitStream::Serializef",
    "ZeltaEngine.BitStream::INTERNAL_CALL_Serializeq",
    "ZeltaEngine.BitStream::INTERNAL_CALL_Serializev",
    "ZeltaEngine.BitStream::INTERNAL_CALL_Serializen",
    "ZeltaEngine.BitStream::get_isReading",
    "ZeltaEngine.BitStream::get_isWriting",
    "ZeltaEngine.BitStream::Serialize",
    nullptr,
};

const void* const kBitStreamBindingFunctions[] = {
    BINDING_FUNCTION(BitStream_CUSTOM_Serializeb),
    BINDING_FUNCTION(BitStream_CUSTOM_Serializec),
    BINDING_FUNCTION(BitStream_CUSTOM_Serializes),
    BINDING_FUNCTION(BitStream_CUSTOM_Serializei),
    BINDING_FUNCTION(BitStream_CUSTOM_Serializef),
    BINDING_FUNCTION(BitStream_CUSTOM_INTERNAL_CALL_Serializeq),
    BINDING_FUNCTION(BitStream_CUSTOM_INTERNAL_CALL_Serializev),
    BINDING_FUNCTION(BitStream_CUSTOM_INTERNAL_CALL_Serializen),
    BINDING_FUNCTION(BitStream_Get_isReading),
    BINDING_FUNCTION(BitStream_Get_isWriting),
    BINDING_FUNCTION(BitStream_CUSTOM_Serialize),
    nullptr,
};
// Compares lengths only; two entries swapped in one table still compile, so the order has to be
// kept by hand.
static_assert(std::size(kBitStreamBindingNames) == std::size(kBitStreamBindingFunctions));
} // namespace

void RegisterBitStreamBindings()
{
    RegisterInternalCallTable(kBitStreamBindingNames, kBitStreamBindingFunctions);
}
