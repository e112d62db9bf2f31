/*
 * Moves the uninterpreted rest of an object's data between a stream and a byte array.
 */
#include "Runtime/BaseClasses/PlaceholderObject.h"

#include <algorithm>

void ReadPlaceholderData(CachedReader& reader, dynamic_array<UInt8>& data)
{
    const UInt32 position = reader.GetPosition();
    const UInt32 end = std::min(reader.GetEndPosition(), reader.GetCacher()->GetFileLength());
    // Compared first, since the unsigned subtraction would wrap for a position past the end.
    data.resize_uninitialized(end > position ? end - position : 0);
    if (!data.empty())
        reader.Read(data.data(), UInt32(data.size()));
}

void WritePlaceholderData(CachedWriter& writer, const dynamic_array<UInt8>& data)
{
    if (!data.empty())
        writer.Write(data.data(), UInt32(data.size()));
}
