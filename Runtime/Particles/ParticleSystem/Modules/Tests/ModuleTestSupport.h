#pragma once
// Test support of the module tests: a record's fields as "name:type" rows, write-and-read round trips
// (native and byte-swapped) through the safe reader, and a buffer of particles at given ages.

#include "Runtime/Particles/ParticleSystem/ParticleBuffer.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The record's own fields: "name:type" of each child of the root.
template <class T> std::vector<std::string> RecordFields(T& record)
{
    std::vector<std::string> rows;
    for (const TypeTree& child : GenerateStoredTree(record).m_Children)
        rows.push_back(child.m_Name + ":" + child.m_Type);
    return rows;
}

// Writes written and reads the bytes into read through the safe reader, optionally as a record of
// another stored version.
template <class T> void ReadBack(T& written, T& read, bool swap = false, int storedVersion = 0)
{
    StoredData stored = swap ? StoredDataWriter<true>::Write(written) : WriteStoredData(written);
    if (storedVersion != 0)
        stored.tree.m_Version = storedVersion;
    SafeReadStoredData(stored.tree, stored.bytes, read, swap ? kTransferSwapEndian : 0);
}

// The same into a fresh record.
template <class T> T RoundTrip(T& written, bool swap = false)
{
    T read;
    ReadBack(written, read, swap);
    return read;
}

template <class T> dynamic_array<UInt8> RecordBytes(T& record)
{
    return WriteStoredData(record).bytes;
}

// count particles of start lifetime L at ages spread evenly over [0, L), seeds 1..count, velocity v.
inline void FillAged(ParticleBuffer& buffer, size_t count, float L, const Vector3f& v = Vector3f(0, 0, 0))
{
    buffer.Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        buffer.position[i] = Vector3f(0, 0, 0);
        buffer.velocity[i] = v;
        buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
        buffer.rotation[i] = 0.0f;
        buffer.size[i] = 1.0f;
        buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
        buffer.randomSeed[i] = UInt32(i + 1) * 2654435761u;
        buffer.startLifetime[i] = L;
        buffer.lifetime[i] = L - L * float(i) / float(count);
    }
    if (buffer.usesAngularVelocity)
        for (size_t i = 0; i < count; ++i)
            buffer.angularVelocity[i] = 0.0f;
}
