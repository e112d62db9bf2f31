// Cameras that draw into part of their target on the OpenGL device (Mesa, headless): the shadowed scene
// through a camera rectangle (a quarter, a half) into a render texture and onto the screen, forward and
// deferred, is the whole-target picture scaled into that rectangle, and nothing outside it is touched.
#include "Runtime/Camera/RenderLoops/Tests/BuiltinShadowSceneGLTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// What the target holds before the camera draws; the camera must leave it outside its rectangle.
const ColorRGBAf kUntouched(1.0f, 0.0f, 1.0f, 1.0f);

// The camera rectangles of split screens: every quarter and every half.
const Rectf kRects[] = {
    Rectf(0.0f, 0.0f, 0.5f, 0.5f), Rectf(0.5f, 0.0f, 0.5f, 0.5f), Rectf(0.0f, 0.5f, 0.5f, 0.5f),
    Rectf(0.5f, 0.5f, 0.5f, 0.5f), Rectf(0.0f, 0.0f, 0.5f, 1.0f), Rectf(0.5f, 0.0f, 0.5f, 1.0f),
    Rectf(0.0f, 0.0f, 1.0f, 0.5f), Rectf(0.0f, 0.5f, 1.0f, 0.5f),
};

int Channel(const Image& image, int x, int y, int c)
{
    return int(image.GetRowPtr(y)[x * 4 + c]);
}

// The largest channel difference between pixel (x, y) of a and pixel (u, v) of b (red, green, blue).
int PixelDifference(const Image& a, int x, int y, const Image& b, int u, int v)
{
    int worst = 0;
    for (int c = 1; c < 4; ++c)
        worst = std::max(worst, std::abs(Channel(a, x, y, c) - Channel(b, u, v, c)));
    return worst;
}

class ViewportRectGLTest : public BuiltinShadowSceneGLTest
{
protected:
    // The scene through a camera with this rectangle into the texture (the screen for null), read back
    // whole; the target holds kUntouched before.
    void Render(int path, const Rectf& rect, RenderTexture* target, Image& image)
    {
        RenderTexture::SetActive(target);
        Device().Clear(kGfxClearAll, kUntouched.GetPtr(), 1.0f, 0);
        Camera& camera = MakeSceneCamera(path, false);
        camera.SetTargetTexture(target);
        camera.SetNormalizedViewportRect(rect);
        // The whole target's aspect, so the picture is the whole one scaled into the rectangle.
        camera.SetAspect(1.0f);
        UpdateAllRenderers();
        camera.Cull();
        camera.Render(kRenderFlagSetRenderTarget | kRenderFlagPrepareImageFilters, nullptr, EngineString());
        RenderTexture::SetActive(target);
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        RenderTexture::SetActive(nullptr);
        camera.SetEnabled(false);
        camera.SetTargetTexture(nullptr);
    }

    // Inside the rectangle each pixel against the closest whole-target pixel around its sample point (an
    // edge between two rows of the whole picture may land in either): at most 1 % more than 24 levels
    // off, 3 on average. Outside it, the untouched colour.
    static void ExpectScaledInto(const Image& whole, const Rectf& rect, const Image& part)
    {
        const int x0 = int(rect.x * gltest::kSize), y0 = int(rect.y * gltest::kSize);
        const int width = int(rect.width * gltest::kSize), height = int(rect.height * gltest::kSize);
        const int sx = gltest::kSize / width, sy = gltest::kSize / height;
        long total = 0;
        int far = 0, outsideChanged = 0;
        for (int y = 0; y < gltest::kSize; ++y)
            for (int x = 0; x < gltest::kSize; ++x)
            {
                const bool inside = x >= x0 && x < x0 + width && y >= y0 && y < y0 + height;
                if (!inside)
                {
                    outsideChanged += Channel(part, x, y, 1) != 255 || Channel(part, x, y, 2) != 0 ||
                                      Channel(part, x, y, 3) != 255;
                    continue;
                }
                // The pixel's centre in whole-target pixels, and the whole pixels whose centres lie
                // within one pixel of it.
                const float cx = (float(x - x0) + 0.5f) * float(sx), cy = (float(y - y0) + 0.5f) * float(sy);
                int best = 255;
                for (int v = int(cy - 1.0f); v <= int(cy); ++v)
                    for (int u = int(cx - 1.0f); u <= int(cx); ++u)
                        if (u >= 0 && v >= 0 && u < gltest::kSize && v < gltest::kSize)
                            best = std::min(best, PixelDifference(part, x, y, whole, u, v));
                total += best;
                far += best > 24 ? 1 : 0;
            }
        const int count = width * height;
        EXPECT_LE(far, count / 100) << "pixels more than 24 off";
        EXPECT_LT(double(total) / count, 3.0) << "mean difference";
        EXPECT_EQ(0, outsideChanged) << "pixels changed outside the rectangle";
    }
};

// One test: the deferred loop's materials outlive the shaders each test loads.
TEST_F(ViewportRectGLTest, ShadowedSceneInAPartOfTheTargetIsTheWholePictureScaled)
{
    BuildScene(1, false);
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->SetWidth(gltest::kSize);
    texture->SetHeight(gltest::kSize);
    texture->SetDepthFormat(kDepthFormat24);
    m_Made.push_back(texture);
    for (int path : {kRenderPathForward, kRenderPathPrePass})
        for (RenderTexture* target : {texture, static_cast<RenderTexture*>(nullptr)})
        {
            Image whole(gltest::kSize, gltest::kSize, kTexFormatARGB32);
            Render(path, Rectf(0, 0, 1, 1), target, whole);
            for (const Rectf& rect : kRects)
            {
                SCOPED_TRACE(testing::Message()
                             << "path " << path << (target ? ", texture" : ", screen") << ", rect (" << rect.x
                             << ", " << rect.y << ", " << rect.width << ", " << rect.height << ")");
                Image part(gltest::kSize, gltest::kSize, kTexFormatARGB32);
                Render(path, rect, target, part);
                ExpectScaledInto(whole, rect, part);
            }
        }
}
} // namespace
