/*
 * Moves an object's state through a byte vector by running its own Transfer with a binary writer
 * or reader. CopySerialized chains the two: it checks that the layouts agree, writes the source,
 * reads the bytes into the destination and then wakes it. The bytes carry no type description, so
 * both ends must use the same layout and options.
 */
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

void WriteObjectToVector(Object& object, dynamic_array<UInt8>* data, int options)
{
    // Emptied with its storage released, so the vector holds exactly what this write produces.
    dynamic_array<UInt8>(data->get_memory_label()).swap(*data);

    MemoryCacherVectorWrite cacher(*data);
    StreamedBinaryWrite<false> transfer;
    CachedWriter& writer = transfer.Init(options, BuildTargetSelection::NoTarget());
    writer.InitWrite(cacher);
    object.VirtualRedirectTransfer(transfer);
    // The position is taken before CompleteWriting, then compared with the vector's size
    // afterwards; a difference means that bytes were lost or left over.
    const UInt32 finalPosition = writer.GetPosition();
    if (!writer.CompleteWriting() || data->size() != finalPosition)
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object* object, const dynamic_array<UInt8>& data, int options)
{
    MemoryCacherVectorRead cacher(data);
    StreamedBinaryRead<false> transfer;
    CachedReader& reader = transfer.Init(options);
    reader.InitRead(cacher, 0, UInt32(data.size()));
    object->VirtualRedirectTransfer(transfer);
    // A read past the end stops at the end (the reader yields zeros and reports it), so its report
    // counts as well as a final position beyond the size.
    const bool outOfBounds = reader.IsOutOfBoundsReported();
    if (reader.End() > data.size() || outOfBounds)
        ErrorString("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // For these classes an equal class ID does not prove an equal layout, so trees are generated
    // from both objects with the same options and compared before the destination is touched.
    if (source.GetNeedsPerObjectTypeTree())
    {
        TypeTree sourceTree, destinationTree;
        GenerateTypeTree(source, sourceTree, kTransferObjectCopy);
        GenerateTypeTree(destination, destinationTree, kTransferObjectCopy);
        if (sourceTree != destinationTree)
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }

    dynamic_array<UInt8> data(kMemSerializationTemp);
    WriteObjectToVector(source, &data, kTransferObjectCopy);
    ReadObjectFromVector(&destination, data, kTransferObjectCopy);
    // Waking comes last because it has to see the fields just read. It also runs when the read
    // logged an error, as ReadObjectFromVector returns no result.
    destination.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
