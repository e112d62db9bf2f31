// The skinned pose of a Bullet cloth: particles moved onto it, and after every step held within each
// one's distance of it and out of each one's collision sphere.

#include "Platform/PhysicsKit/BulletKitCloth.h"

#include <algorithm>
#include <cstring>

namespace
{
// Reads one vector of three floats out of a strided array: index 3 with stride 16 starts at byte
// 48. The copy makes no demand on the source's alignment.
btVector3 ReadVector(const void* vectors, int strideBytes, int index)
{
    float value[3];
    std::memcpy(value, static_cast<const unsigned char*>(vectors) + size_t(index) * size_t(strideBytes), sizeof(value));
    return btVector3(value[0], value[1], value[2]);
}

void ReadVectors(const void* vectors, int strideBytes, int count, std::vector<btVector3>& out)
{
    out.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = ReadVector(vectors, strideBytes, i);
}
} // namespace

// Needs one position for each present particle, torn ones included. The previous position m_q is
// set too, because Bullet derives velocity from the difference and would otherwise turn the jump
// into speed.
void BulletKitCloth::SetPositions(const void* positions, int strideBytes)
{
    for (int i = 0; i < m_Body.m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body.m_nodes[i];
        node.m_x = node.m_q = ReadVector(positions, strideBytes, i);
        node.m_v.setZero();
    }
    m_Body.updateBounds();
    // Makes a frozen cloth report its new place once more in the next AfterStep.
    m_FrozenResultsWritten = false;
}

// Takes effect in the next AfterStep, once coefficients are set too. As long as positions are
// stored, the cloth does not fall asleep by itself.
void BulletKitCloth::SetConstrainPositions(const void* positions, int strideBytes)
{
    ReadVectors(positions, strideBytes, m_Body.m_nodes.size(), m_ConstrainPositions);
}

void BulletKitCloth::SetConstrainNormals(const void* normals, int strideBytes)
{
    ReadVectors(normals, strideBytes, m_Body.m_nodes.size(), m_ConstrainNormals);
}

// Sized to the present particles, so the caller's array must cover those added by tearing.
void BulletKitCloth::SetConstrainCoefficients(const KitClothConstrainCoefficients* coefficients, int strideBytes)
{
    m_Coefficients.resize(size_t(m_Body.m_nodes.size()));
    for (size_t i = 0; i < m_Coefficients.size(); ++i)
        std::memcpy(&m_Coefficients[i], reinterpret_cast<const unsigned char*>(coefficients) + i * size_t(strideBytes),
                    sizeof(KitClothConstrainCoefficients));
}

// The distance first, then the sphere, which stands for the body under the cloth and so wins.
void BulletKitCloth::KeepNearConstrainPose()
{
    // Particles torn off since the arrays were set have no entry and stay free until they are set
    // again.
    const size_t count = std::min(m_ConstrainPositions.size(), m_Coefficients.size());
    for (size_t i = 0; i < count; ++i)
    {
        btSoftBody::Node& node = m_Body.m_nodes[int(i)];
        const KitClothConstrainCoefficients& c = m_Coefficients[i];
        const btVector3& pose = m_ConstrainPositions[i];
        const btVector3 away = node.m_x - pose;
        const float distance = away.length();
        // A negative distance counts as 0 and holds the particle on its pose.
        const float allowed = std::max(c.maxDistance, 0.0f);
        if (distance > allowed)
        {
            // The division is sound, as distance is greater than allowed, which is at least 0.
            // With 0.2 allowed, a particle 0.5 away is brought back to 0.2 in the same direction.
            const btVector3 direction = away / distance;
            node.m_x = pose + direction * allowed;
            // What carried the particle past the limit is spent.
            const float outward = node.m_v.dot(direction);
            if (outward > 0.0f)
                node.m_v -= direction * outward;
        }
        if (i < m_ConstrainNormals.size() && c.collisionSphereDistance > 0.0f && c.collisionSphereRadius > 0.0f)
        {
            // The centre lies behind the pose, against the normal: with distance 0.3 and radius
            // 0.25 the sphere's surface ends 0.05 short of the pose.
            const btVector3 centre = pose - m_ConstrainNormals[i] * c.collisionSphereDistance;
            const btVector3 out = node.m_x - centre;
            const float fromCentre = out.length();
            // A particle exactly at the centre has no direction to leave by and is left there.
            // Others inside go straight out to the surface: at 0.1 from the centre with radius
            // 0.25 the offset grows 2.5 times.
            if (fromCentre < c.collisionSphereRadius && fromCentre > 0.0f)
                node.m_x = centre + out * (c.collisionSphereRadius / fromCentre);
        }
    }
}
