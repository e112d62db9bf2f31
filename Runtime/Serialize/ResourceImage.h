#pragma once
// Resource images: files next to a serialized file that hold large arrays outside the objects' own
// data ("resG", "res", "resS"). The reader hands out pointers into a loaded image, or the
// {offset, size, path} of a streamed one.

#include "Runtime/Utilities/BaseTypes.h"

#include <string>

enum ActiveResourceImage
{
    kResourceImageNotSupported = -1,
    kGPUResourceImage = 0,       // "resG"
    kResourceImage = 1,          // "res"
    kStreamingResourceImage = 2, // "resS"
    kResourceImageCount = 3
};

// The file extension of each image kind, indexed by ActiveResourceImage.
extern const char* const kResourceImageExtensions[kResourceImageCount];

struct StreamingInfo
{
    UInt32 offset = 0;
    UInt32 size = 0;
    std::string path;
};

class ResourceImage
{
public:
    // Streamed: only the path is kept. Otherwise the whole file is read into memory (label
    // kMemResource); a short read logs "Resource image couldn't be loaded completely".
    ResourceImage(const std::string& path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    UInt8* GetData() const { return m_Data; }
    UInt32 GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

private:
    UInt8* m_Data = nullptr; // owned; null for a streamed image or a missing file
    UInt32 m_Size = 0;
    std::string m_Path;
};

// Three shared images, indexed by ActiveResourceImage; copying a group copies the pointers only.
struct ResourceImageGroup
{
    ResourceImage* resourceImages[kResourceImageCount] = {nullptr, nullptr, nullptr};
};
