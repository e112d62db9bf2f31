// The temporary render-texture pool: reuse of released textures, ageing, camera-sized requests and the
// refused ones.
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Image/TextureFormat.h"

#include <string>

namespace
{
// Requests temporary render textures from a pool, hands them back and checks which object the next
// request gets. Get256 repeats one identical request, so a released texture can match it. Ageing
// is driven by calling GarbageCollect directly, and camera-sized requests depend on a global size
// callback that the fixture clears after each test.
class RenderTexturePoolTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        GetGraphicsCaps().hasRenderToTexture = true;
    }
    void TearDown() override
    {
        m_Pool.DestroyAll();
        SetCurrentCameraPixelSizeFunction(nullptr);
        TextureTestBase::TearDown();
    }

    RenderTexture* Get256() { return m_Pool.GetTemporary(256, 256, kDepthFormat24, kRTFormatARGB32, 0, 0); }

    RenderTexturePool m_Pool;
};

// The fractions show rounding to the nearest pixel: 800.4 becomes 800 and 600.6 becomes 601.
bool CameraOf800By600(float& width, float& height)
{
    width = 800.4f;
    height = 600.6f;
    return true;
}
} // namespace

TEST_F(RenderTexturePoolTests, ReleasedTexturesAreReusedAndNamedByCount)
{
    RenderTexture* first = Get256();
    RenderTexture* second = Get256();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, second);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1");
    EXPECT_STREQ(second->GetName(), "TempBuffer 2");
    EXPECT_EQ(first->GetHideFlags(), Object::kDontSave);
    m_Pool.ReleaseTemporary(first);
    // Changed after the release, so the clamp mode seen below must be restored when the texture is
    // handed out again.
    first->SetWrapMode(kTexWrapRepeat);
    EXPECT_EQ(Get256(), first);
    EXPECT_EQ(first->GetWrapMode(), kTexWrapClamp);
    // A request for the default format matches a texture made in the device's default format.
    m_Pool.ReleaseTemporary(second);
    EXPECT_EQ(m_Pool.GetTemporary(256, 256, kDepthFormat24, kRTFormatDefault, 0, 0), second);

    LogListenerCapture log;
    m_Pool.ReleaseTemporary(second);
    // The first release is valid; this second one finds the texture already free and logs the
    // message.
    m_Pool.ReleaseTemporary(second);
    EXPECT_TRUE(log.Contains("Attempting to release RenderTexture that were not gotten as a temp buffer"));
}

TEST_F(RenderTexturePoolTests, FreeTexturesAreDestroyedOnTheSixteenthCollection)
{
    RenderTexture* texture = Get256();
    // The ID is kept because the pointer must not be used once the texture is destroyed.
    const int instanceID = texture->GetInstanceID();
    m_Pool.ReleaseTemporary(texture);
    for (int i = 0; i < 15; ++i)
        m_Pool.GarbageCollect();
    EXPECT_NE(Object::IDToPointer(instanceID), nullptr);
    m_Pool.GarbageCollect();
    EXPECT_EQ(Object::IDToPointer(instanceID), nullptr);
}

TEST_F(RenderTexturePoolTests, CameraSizedAndCubeRequests)
{
    // A size of -1 means the camera's size, so without a callback the request yields null.
    EXPECT_EQ(m_Pool.GetTemporary(-1, -1, 0, kRTFormatARGB32, 0, 0), nullptr);
    SetCurrentCameraPixelSizeFunction(CameraOf800By600);
    RenderTexture* screen = m_Pool.GetTemporary(-1, -1, 0, kRTFormatARGB32, 0, 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetDataWidth(), 800);
    EXPECT_EQ(screen->GetDataHeight(), 601);

    EXPECT_EQ(m_Pool.GetTemporary(128, 64, 0, kRTFormatARGB32, kTempBufferCubemap, 0), nullptr);
    // Refused although the callback is now set: a cube request does not take a camera size.
    EXPECT_EQ(m_Pool.GetTemporary(-1, 128, 0, kRTFormatARGB32, kTempBufferCubemap, 0), nullptr);
    RenderTexture* cube = m_Pool.GetTemporary(128, 128, 0, kRTFormatARGB32, kTempBufferCubemap, 0);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCube);
}
