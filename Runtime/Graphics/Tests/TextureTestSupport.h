#pragma once
// Test support of the texture tests: the object model started once, a recording device that also keeps
// the bytes of every 2D upload, device capabilities restored after each test, and a texture destroyed
// with its scope.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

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
