/*
 * Converts between world points, pixel rectangles and the device viewport. A viewport rectangle is
 * first rounded to whole pixels and then flipped for back buffers whose rows run from the top,
 * because the flip works on integers. Projecting and unprojecting share one convention: clip x and
 * y from -1 to 1 span the rectangle, and z is the distance along the camera's negative z axis, not
 * clip depth. No state is kept, so the matrices passed together must belong to the same camera.
 */
#include "Runtime/Camera/CameraUtil.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/FloatConversion.h"

#include <algorithm>
#include <cmath>

// Scripts' rectangles reach here too: NaN and values beyond the int range saturate rather than convert
// with undefined behaviour.
RectInt RectfToRectInt(const Rectf& rect)
{
    RectInt result;
    // Taking the floor rounds negative positions the same way as positive ones: -0.7 gives -1 and
    // -1.5 gives -1, where truncating after the addition would give 0 for -0.7.
    result.x = TruncateToIntSaturated(std::floor(rect.x + 0.5f));
    result.y = TruncateToIntSaturated(std::floor(rect.y + 0.5f));
    result.width = TruncateToIntSaturated(rect.width + 0.5f);
    result.height = TruncateToIntSaturated(rect.height + 0.5f);
    return result;
}

void SetGLViewport(GfxDevice& device, const Rectf& rect)
{
    const RectInt pixels = FlipScreenRectForTarget(device, RectfToRectInt(rect));
    device.SetViewport(pixels.x, pixels.y, pixels.width, pixels.height);
}

RectInt FlipScreenRectForTarget(const GfxDevice& device, const RectInt& rect)
{
    const GfxDeviceRenderer renderer = device.GetRenderer();
    if ((renderer != kGfxRendererD3D9 && renderer != kGfxRendererD3D11) || device.GetActiveRenderTexture() != nullptr)
        return rect;
    // No texture is active, so the current target is the back buffer.
    const int height = device.GetCurrentTargetHeight();
    RectInt flipped = rect;
    // With 600 rows, y 100 and height 200 become y 300 and height 200. A rectangle at y 500 with
    // height 200 sticks out at the top, so y is held at 0 and the height shrinks to 100.
    flipped.y = std::max(height - rect.y - rect.height, 0);
    flipped.height = height - rect.y - flipped.y;
    return flipped;
}

bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& rect, Vector3f& out)
{
    Vector3f clip;
    if (!worldToClip.PerspectiveMultiplyPoint3(p, clip))
    {
        out = Vector3f::zero;
        return false;
    }
    const Vector3f viewDirection = -cameraToWorld.GetAxisZ();
    out.x = (clip.x + 1.0f) * float(rect.width) * 0.5f + float(rect.x);
    out.y = (clip.y + 1.0f) * float(rect.height) * 0.5f + float(rect.y);
    // This is depth along the view, not straight-line distance. A point behind the camera gets a
    // negative value and still returns true.
    out.z = Dot(viewDirection, p - cameraToWorld.GetPosition());
    return true;
}

bool CameraUnProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& rect, Vector3f& out)
{
    // Any depth inside the clip volume will do: the point is moved along the view ray afterwards.
    const Vector3f clip((p.x - float(rect.x)) * 2.0f / float(rect.width) - 1.0f,
                        (p.y - float(rect.y)) * 2.0f / float(rect.height) - 1.0f, 0.95f);
    Vector3f q;
    if (!clipToWorld.PerspectiveMultiplyPoint3(clip, q))
    {
        out = Vector3f::zero;
        return false;
    }
    const Vector3f origin = cameraToWorld.GetPosition();
    const Vector3f viewDirection = -cameraToWorld.GetAxisZ();
    const float distance = Dot(viewDirection, q - origin);
    // The perspective branch divides by this distance, so a value near zero has to be refused
    // first.
    if (std::fabs(distance) < 0.000001f)
    {
        out = Vector3f::zero;
        return false;
    }
    const bool perspective = clipToWorld.Get(3, 0) != 0.0f || clipToWorld.Get(3, 1) != 0.0f ||
                             clipToWorld.Get(3, 2) != 0.0f || clipToWorld.Get(3, 3) != 1.0f;
    // Perspective rays fan out from the camera, so the offset is scaled; orthographic rays are
    // parallel, so the point is shifted. With distance 2 and p.z 10, the first multiplies the
    // offset by 5 and the second moves 8 units forward.
    if (perspective)
        out = origin + (q - origin) * (p.z / distance);
    else
        out = q - viewDirection * (distance - p.z);
    return true;
}
