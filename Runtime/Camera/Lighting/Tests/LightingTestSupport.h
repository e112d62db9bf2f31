#pragma once
// Test support of the lighting tests: the object model with a recording device, lights on game objects
// placed and turned in the world, and a camera's culling parameters built from a perspective view.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

// The object model with a recording device, the device capabilities restored after each test.
class LightingTest : public TextureTestBase
{
protected:
    // An enabled light of the type on a new active game object at the position, turned by the rotation.
    Light& MakeLight(int type, const Vector3f& position = Vector3f(0, 0, 0),
                     const Quaternionf& rotation = Quaternionf::identity())
    {
        Transform& transform = m_Objects.Make("Light");
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        Light& light = *static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
        light.SetType(type);
        return light;
    }

    ScopedGameObjects m_Objects;
};

// A camera at the origin looking down -z (field of view 60, aspect 1, near 0.3, far 100) with a
// shadow distance of 50; its culling parameters point at its shadow cull data.
struct TestCameraCulling
{
    ShadowCullData cullData;
    LightCullingParameters parameters;

    TestCameraCulling()
    {
        cullData = ShadowCullData();
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        cullData.worldToClip = projection;
        InvertMatrix4x4(projection, cullData.clipToWorld);
        cullData.viewPosition = Vector3f(0, 0, 0);
        cullData.viewDirection = Vector3f(0, 0, -1);
        cullData.pixelWidth = 640;
        cullData.pixelHeight = 640;
        ExtractProjectionPlanes(projection, cullData.cameraCullPlanes);
        Matrix4x4f shadowProjection;
        shadowProjection.SetPerspective(60.0f, 1.0f, 0.3f, 50.0f);
        ExtractProjectionPlanes(shadowProjection, cullData.shadowCullPlanes);
        cullData.shadowDistance = 50.0f;
        cullData.cameraNear = 0.3f;
        cullData.cameraFar = 100.0f;
        cullData.shadowDistanceOverFar = 0.5f;

        parameters = LightCullingParameters();
        parameters.viewDirection = cullData.viewDirection;
        parameters.viewPosition = cullData.viewPosition;
        for (int i = 0; i < kPlaneFrustumNum; ++i)
            parameters.frustumPlanes[i] = cullData.cameraCullPlanes[i];
        parameters.farPlaneDistance = 100.0f;
        parameters.shadowCullData = &cullData;
    }
    TestCameraCulling(const TestCameraCulling&) = delete;
    TestCameraCulling& operator=(const TestCameraCulling&) = delete;
};
