#pragma once
// Test support of the texture tests: the object model started once, a recording device that also keeps
// the bytes of every 2D upload, device capabilities restored after each test, and a texture destroyed
// with its scope.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstring>

#include <map>
#include <vector>

#include <gtest/gtest.h>

// Keeps the bytes of the last 2D upload of each texture ID.
class TextureUploadDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize, int width,
                         int height, int format, int mipCount, UInt32 uploadFlags, int skipMipLevels,
                         int usageMode, int colorSpace) override
    {
        m_Uploads[texture].assign(srcData, srcData + srcSize);
        RecordingGfxDevice::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format,
                                            mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace);
    }
    const std::vector<UInt8>& GetUpload(TextureID texture) { return m_Uploads[texture]; }

private:
    std::map<TextureID, std::vector<UInt8>> m_Uploads;
};

class TextureTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        m_SavedCaps = GetGraphicsCaps();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }

    TextureUploadDevice m_Device;
    GraphicsCaps m_SavedCaps;
};

template <class T> class ScopedTexture
{
public:
    ScopedTexture() : m_Texture(Object::Produce<T>())
    {
        m_Texture->Reset();
        m_Texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    ~ScopedTexture() { DestroyObjectHighLevel(m_Texture, true); }
    ScopedTexture(const ScopedTexture&) = delete;
    ScopedTexture& operator=(const ScopedTexture&) = delete;

    T* operator->() const { return m_Texture; }
    T& operator*() const { return *m_Texture; }

private:
    T* m_Texture;
};

// One corruption of a texture's stored form: a 32-bit value written at a byte offset, and the message
// reading it must log.
struct StoredTextureCorruption
{
    size_t offset;
    SInt32 value;
    const char* message;
};

// Reads each corrupted copy of valid into a new texture and awakes it as loaded from a file: the message
// is logged, the texture holds no data (hasData) and the device sees no call starting with uploadCall.
template <class T, class HasData>
void ExpectCorruptStoredTexturesRefused(RecordingGfxDevice& device, const dynamic_array<UInt8>& valid,
                                        const std::vector<StoredTextureCorruption>& corruptions,
                                        const char* uploadCall, HasData hasData)
{
    for (const StoredTextureCorruption& corruption : corruptions)
    {
        dynamic_array<UInt8> bytes = valid;
        std::memcpy(bytes.data() + corruption.offset, &corruption.value, 4);
        ScopedTexture<T> read;
        LogListenerCapture log;
        device.ClearLog();
        ReadValue<false>(bytes, *read);
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(log.Contains(corruption.message)) << corruption.message;
        EXPECT_FALSE(hasData(*read)) << corruption.message;
        EXPECT_EQ(device.CountCalls(uploadCall), 0) << corruption.message;
    }
}
