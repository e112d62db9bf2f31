#pragma once
// BitstreamPacker: the one object through which a view's state, a remote procedure call's parameters
// and a network instantiation are written or read. Every operation writes the variable to the stream
// or reads it back into the same variable, so one routine describes both directions.
//
// With a reference (the previous pass's values in native form) values are delta-compressed: a value
// that did not change costs one 0 bit. Both sides append exactly the same bytes to their new
// reference (the unchanged sender appends the previous value, not its drifted variable), which keeps
// them in step. Reference layout, in call order: bool and char 1 byte, 16-bit 2, int32 and float 4,
// NetworkViewID 12 (prefix, identifier, kind), strings as int32 length and bytes. Values the reference
// does not hold count as zero.
//
// A packer lives for one pass, on the stack around one stream; the new-reference vector is the
// caller's.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

class BitStream;

class BitstreamPacker
{
public:
    // With delta compression: newReference receives this pass's values (it grows as needed).
    BitstreamPacker(BitStream& stream, std::vector<char>* newReference, const char* referenceData,
                    size_t referenceSize, bool reading);
    // Without delta compression.
    BitstreamPacker(BitStream& stream, bool reading);

    bool IsReading() const { return m_IsReading; }
    bool IsWriting() const { return !m_IsReading; }
    // Cleared when a read ran out of bits or a value could not be decoded.
    bool HasReadNoErrors() const { return m_NoErrors; }
    // Set when a written value had to be sent.
    bool IsDifferent() const { return m_IsDifferent; }

    void Serialize(bool& value);
    void Serialize(char& value);
    void Serialize(SInt16& value);
    void Serialize(SInt32& value);
    // Unchanged while maxDelta > |value - previous|; 0 sends every value.
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    void Serialize(std::string& value);
    // A byte block: int32 length and the bytes, never delta-compressed. Reading, length holds the
    // buffer's capacity and becomes the length read; a length beyond it or the stream fails the read.
    void Serialize(char* data, SInt32& length);

private:
    template <class T, class Unchanged, class Write, class Read>
    void SerializeDelta(T& value, Unchanged unchanged, Write write, Read read);
    template <class T> T TakeReference();
    std::string TakeReferenceString();
    void AppendReference(const void* data, size_t size);
    void AppendReferenceString(const std::string& value);

    BitStream& m_Stream; // not owned
    bool m_IsReading;
    bool m_NoErrors = true;
    bool m_IsDifferent = false;
    const char* m_ReferenceData = nullptr; // the previous pass; read only
    size_t m_ReferenceSize = 0;
    size_t m_ReferencePosition = 0;              // next byte to take; may pass the end
    std::vector<char>* m_NewReference = nullptr; // null: no delta compression
    size_t m_NewReferencePosition = 0;
};
