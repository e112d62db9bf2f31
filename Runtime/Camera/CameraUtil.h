#pragma once
// Free camera maths shared by the camera, the render loops, the GUI and the script bindings: projecting
// world points to screen rectangles and back, and rounding rectangles to whole pixels (the device
// viewport scripts set among them).

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;

struct RectInt
{
    int x, y, width, height;
};

// x and y rounded to the nearest pixel, width and height truncated after adding 0.5.
RectInt RectfToRectInt(const Rectf& rect);

// The device viewport: rect rounded to whole pixels of the current target.
void SetGLViewport(GfxDevice& device, const Rectf& rect);

// rect, whose origin is the back buffer's bottom-left corner, in the device's own pixels: the Direct3D
// devices count the back buffer's rows from the top (the part above the back buffer is cut off). Render
// textures are laid out as OpenGL lays them out on every device, and the other devices count rows from
// the bottom, so there the rectangle stays as it is.
RectInt FlipScreenRectForTarget(const GfxDevice& device, const RectInt& rect);

// World point p to (pixel x, pixel y, distance along the view) on rect. False with (0, 0, 0) when p
// projects to infinity.
bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& rect, Vector3f& out);
// Screen point (pixel x, pixel y, distance along the view) back to the world. False with (0, 0, 0)
// when the point cannot be unprojected or lies in the camera's plane.
bool CameraUnProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& rect, Vector3f& out);
