// Pixel projections on a device that samples pixel centres half a pixel off: moved by half a pixel, left
// and up on the screen (down for a projection whose y runs down), and left as they are elsewhere.
#include "Runtime/GfxDevice/DeviceMatrices.h"

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

namespace
{
class HalfTexelOffsetDevice : public RecordingGfxDevice
{
public:
    HalfTexelOffsetDevice() { m_UsesHalfTexelOffset = true; }
};

// The x and y translation of a projection (column-major).
void ExpectTranslation(const float* projection, float x, float y)
{
    EXPECT_FLOAT_EQ(x, projection[12]);
    EXPECT_FLOAT_EQ(y, projection[13]);
}
} // namespace

TEST(DeviceMatrices, PixelMatrixMovesByHalfAPixelWhereTheDeviceSamplesOffCentre)
{
    RecordingGfxDevice plain;
    LoadPixelMatrix(Rectf(0, 0, 320, 240), plain, true);
    ExpectTranslation(plain.GetProjectionMatrix(), -1.0f, -1.0f);

    // Half a pixel is 1/320 of clip space in x, 1/240 in y, on the back buffer (no render texture).
    HalfTexelOffsetDevice offCentre;
    LoadPixelMatrix(Rectf(0, 0, 320, 240), offCentre, true);
    ExpectTranslation(offCentre.GetProjectionMatrix(), -1.0f - 1.0f / 320.0f, -1.0f + 1.0f / 240.0f);

    // A projection whose y runs down the screen (the GUI's) moves up the screen all the same.
    Matrix4x4f downward;
    downward.SetOrtho(0, 320, 240, 0, -1, 100);
    ApplyHalfTexelCorrection(offCentre, downward, true);
    ExpectTranslation(downward.GetPtr(), -1.0f - 1.0f / 320.0f, 1.0f + 1.0f / 240.0f);
    Matrix4x4f unchanged;
    unchanged.SetOrtho(0, 320, 240, 0, -1, 100);
    ApplyHalfTexelCorrection(plain, unchanged, true);
    ExpectTranslation(unchanged.GetPtr(), -1.0f, 1.0f);
}
