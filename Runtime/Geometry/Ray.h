#pragma once
// A ray: an origin and a direction (not necessarily unit length; ray parameters are in its units).

#include "Runtime/Math/Vector3.h"

// 24 bytes, origin then direction, as the script Ray struct.
class Ray
{
public:
    Vector3f m_Origin;
    Vector3f m_Direction;

    Ray() = default; // left uninitialized, as the maths types
    constexpr Ray(const Vector3f& origin, const Vector3f& direction)
        : m_Origin(origin), m_Direction(direction)
    {
    }

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }
    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }
};
static_assert(sizeof(Ray) == 24, "Ray is held in place in managed memory");
