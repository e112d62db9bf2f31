/*
 * Reads or writes values on a BitStream, either whole or as differences from a reference buffer.
 * With a new reference to fill, each call takes the previous value from the old reference, sends
 * it only if it changed, and appends the outcome to the new one, which can serve as the old
 * reference next time. Raw byte arrays bypass this and are sent whole. Nothing in the stream names
 * a value, so reader and writer must make the same calls in the same order with matching
 * references. Failures are collected in m_NoErrors, and m_IsDifferent records that a writer had
 * something to send.
 */
#include "Runtime/Network/BitstreamPacker.h"

#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/Network/NetworkWireValues.h"

#include <cmath>
#include <cstring>

// Identifiers are copied to and from the reference as raw bytes, so padding or an extra member
// would change its layout.
static_assert(sizeof(NetworkViewID) == 12, "a view identifier's reference form is its three 32-bit parts");

BitstreamPacker::BitstreamPacker(BitStream& stream, std::vector<char>* newReference,
                                 const char* referenceData, size_t referenceSize, bool reading)
    : m_Stream(stream), m_IsReading(reading), m_ReferenceData(referenceData),
      m_ReferenceSize(referenceData != nullptr ? referenceSize : 0), m_NewReference(newReference)
{
}

BitstreamPacker::BitstreamPacker(BitStream& stream, bool reading) : m_Stream(stream), m_IsReading(reading) {}

// ---- Reference ----------------------------------------------------------------------------------

template <class T> T BitstreamPacker::TakeReference()
{
    // Stays zero when the reference is missing or too short, so a first send is compared with
    // zero.
    T value{};
    // The first test keeps the unsigned subtraction from wrapping once the position is past the
    // end.
    if (m_ReferencePosition <= m_ReferenceSize && m_ReferenceSize - m_ReferencePosition >= sizeof(T))
        std::memcpy(&value, m_ReferenceData + m_ReferencePosition, sizeof(T));
    // Advances even when nothing was left. With 6 bytes, a second SInt32 finds only 2, yields 0
    // and moves the position to 8, so later values yield zero as well and do not pick up stray
    // bytes.
    m_ReferencePosition += sizeof(T);
    return value;
}

// Expects a 32-bit length followed by that many characters, as AppendReferenceString writes them.
// A missing, negative or too large length gives an empty string.
std::string BitstreamPacker::TakeReferenceString()
{
    const size_t left = m_ReferencePosition <= m_ReferenceSize ? m_ReferenceSize - m_ReferencePosition : 0;
    if (left < sizeof(SInt32))
        return std::string();
    SInt32 length;
    std::memcpy(&length, m_ReferenceData + m_ReferencePosition, sizeof(length));
    m_ReferencePosition += sizeof(length);
    if (length < 0)
        return std::string();
    m_ReferencePosition += size_t(length);
    // The position has already moved past the claimed characters, so after a bad length later
    // values find nothing. The subtraction cannot wrap, as at least four bytes were left above.
    if (size_t(length) > left - sizeof(length))
        return std::string();
    // Steps back over the characters just skipped: for length 3 at position 0 the position is now
    // 7, and the text starts at 4.
    return std::string(m_ReferenceData + m_ReferencePosition - size_t(length), size_t(length));
}

// Overwrites from the current position and grows the buffer only when needed. A buffer that was
// longer to begin with keeps its old tail.
void BitstreamPacker::AppendReference(const void* data, size_t size)
{
    if (m_NewReference->size() < m_NewReferencePosition + size)
        m_NewReference->resize(m_NewReferencePosition + size);
    if (size > 0)
        std::memcpy(m_NewReference->data() + m_NewReferencePosition, data, size);
    m_NewReferencePosition += size;
}

void BitstreamPacker::AppendReferenceString(const std::string& value)
{
    const SInt32 length = SInt32(value.size());
    AppendReference(&length, sizeof(length));
    AppendReference(value.data(), value.size());
}

// ---- One value ----------------------------------------------------------------------------------

template <class T, class Unchanged, class Write, class Read>
void BitstreamPacker::SerializeDelta(T& value, Unchanged unchanged, Write write, Read read)
{
    // Without a reference there is no changed flag in the stream: the value follows directly, and
    // any write counts as a difference.
    if (m_NewReference == nullptr)
    {
        if (m_IsReading)
            m_NoErrors = read(value) && m_NoErrors;
        else
        {
            write(value);
            m_IsDifferent = true;
        }
        return;
    }
    // Taken in both directions and whether or not the value changed, which keeps the reference
    // position in step.
    const T previous = TakeReference<T>();
    if (!m_IsReading)
    {
        const bool same = unchanged(value, previous);
        m_Stream.WriteBool(!same);
        if (!same)
        {
            write(value);
            m_IsDifferent = true;
        }
        // An unchanged value stores the previous one, which is what the reader keeps. Small drifts
        // therefore add up: with a maxDelta of 0.1 and 1.0 stored, 1.06 is not sent, but 1.12 is
        // then compared with 1.0 and sent.
        AppendReference(same ? &previous : &value, sizeof(T));
        return;
    }
    bool changed = false;
    if (!m_Stream.ReadBool(changed))
        m_NoErrors = false;
    if (changed)
        m_NoErrors = read(value) && m_NoErrors;
    else
        value = previous;
    AppendReference(&value, sizeof(T));
}

namespace
{
template <class T> bool PackerExactlyEqual(const T& a, const T& b)
{
    return a == b;
}
} // namespace

// A changed flag would cost as much as the bool itself, so the value is sent every time and the
// reference only decides m_IsDifferent. It takes one byte there.
void BitstreamPacker::Serialize(bool& value)
{
    if (m_NewReference != nullptr)
    {
        const bool previous = TakeReference<char>() != 0;
        if (!m_IsReading && value != previous)
            m_IsDifferent = true;
    }
    else if (!m_IsReading)
        m_IsDifferent = true;
    if (m_IsReading)
    {
        if (!m_Stream.ReadBool(value))
            m_NoErrors = false;
    }
    else
        m_Stream.WriteBool(value);
    if (m_NewReference != nullptr)
    {
        const char stored = value ? 1 : 0;
        AppendReference(&stored, 1);
    }
}

void BitstreamPacker::Serialize(char& value)
{
    SerializeDelta(
        value, PackerExactlyEqual<char>, [this](char v) { m_Stream.WriteUInt8(UInt8(v)); },
        [this](char& v)
        {
            UInt8 byte;
            if (!m_Stream.ReadUInt8(byte))
                return false;
            v = char(byte);
            return true;
        });
}

void BitstreamPacker::Serialize(SInt16& value)
{
    SerializeDelta(
        value, PackerExactlyEqual<SInt16>, [this](SInt16 v) { m_Stream.WriteSInt16(v); },
        [this](SInt16& v) { return m_Stream.ReadSInt16(v); });
}

void BitstreamPacker::Serialize(SInt32& value)
{
    SerializeDelta(
        value, PackerExactlyEqual<SInt32>, [this](SInt32 v) { m_Stream.WriteSInt32(v); },
        [this](SInt32& v) { return m_Stream.ReadSInt32(v); });
}

void BitstreamPacker::Serialize(float& value, float maxDelta)
{
    // The comparison is strict, so with a maxDelta of 0 even an equal value is sent. A NaN is sent
    // too, since comparing with it is false.
    SerializeDelta(
        value, [maxDelta](float v, float previous) { return maxDelta > std::fabs(v - previous); },
        [this](float v) { m_Stream.WriteFloat(v); }, [this](float& v) { return m_Stream.ReadFloat(v); });
}

// Each component has its own flag and reference entry, so movement along one axis sends one float
// and not three.
void BitstreamPacker::Serialize(Vector3f& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void BitstreamPacker::Serialize(Quaternionf& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

void BitstreamPacker::Serialize(NetworkViewID& value)
{
    SerializeDelta(
        value, PackerExactlyEqual<NetworkViewID>,
        [this](const NetworkViewID& v) { WriteNetworkViewID(m_Stream, v); },
        [this](NetworkViewID& v) { return ReadNetworkViewID(m_Stream, v); });
}

void BitstreamPacker::Serialize(std::string& value)
{
    if (m_NewReference == nullptr)
    {
        if (!m_IsReading)
        {
            WriteWireString(m_Stream, value);
            m_IsDifferent = true;
        }
        else if (!ReadWireString(m_Stream, value))
            m_NoErrors = false;
        return;
    }
    const std::string previous = TakeReferenceString();
    if (!m_IsReading)
    {
        const bool same = value == previous;
        m_Stream.WriteBool(!same);
        if (!same)
        {
            WriteWireString(m_Stream, value);
            m_IsDifferent = true;
        }
        AppendReferenceString(value);
        return;
    }
    bool changed = false;
    if (!m_Stream.ReadBool(changed))
        m_NoErrors = false;
    // The string is read only if the flag says it changed. Otherwise, or if reading fails, the
    // previous text is kept.
    if (!changed || !ReadWireString(m_Stream, value))
    {
        // Getting here with changed set means that the string could not be read, which is an
        // error; an unchanged string is not.
        m_NoErrors = m_NoErrors && !changed;
        value = previous;
    }
    AppendReferenceString(value);
}

// When reading, length is the capacity of data on entry and the number of bytes received on
// return. The reference is neither read nor extended.
void BitstreamPacker::Serialize(char* data, SInt32& length)
{
    if (!m_IsReading)
    {
        WriteByteArray(m_Stream, data, length);
        m_IsDifferent = true;
        return;
    }
    const size_t start = m_Stream.GetReadOffset();
    SInt32 readLength;
    // The sign is checked before the cast to size_t, and the capacity before any byte is copied
    // into data.
    if (!m_Stream.ReadSInt32(readLength) || readLength < 0 || readLength > length ||
        !m_Stream.ReadBytes(data, size_t(readLength)))
    {
        // Puts the stream back to where this call began, so a refused array consumes nothing, and
        // length keeps its old value.
        m_Stream.SetReadOffset(start);
        m_NoErrors = false;
        return;
    }
    length = readLength;
}
