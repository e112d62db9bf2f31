#pragma once
// Shared by the fuzz targets that read whole serialized files: the input opened from memory as the
// asset tool's dump opens a file.

#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

#include <vector>

// Opens bytes (which must outlive the file) as a serialized file, without the version check so that
// stripped files of every format version reach the object reads. The reader takes the file as memory
// blocks of its fixed block size, the last partly used; a read past the input's end is caught by the
// sanitizer at the end of bytes.
inline bool OpenSerializedFileForFuzzing(SerializedFile& file, std::vector<UInt8>& bytes, const char* name)
{
    const size_t blockSize = MemoryCacherRead::kDefaultBlockSize;
    std::vector<UInt8*> blocks;
    for (size_t start = 0; start < bytes.size(); start += blockSize)
        blocks.push_back(bytes.data() + start);
    if (blocks.empty())
        blocks.push_back(bytes.data());
    return file.InitializeMemory(name, blocks.data(), UInt32(bytes.size()), 0, kTransferNoVersionCheck);
}
