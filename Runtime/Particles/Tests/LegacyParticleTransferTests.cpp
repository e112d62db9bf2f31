// The stored form of the line, trail and legacy particle classes: their own fields in order after the
// base class's, and a round trip through the native and the byte-swapped reader that writes the same
// bytes again.
#include "Runtime/Animation/Tests/StreamByteSwapper.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/LineRenderer.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/Tests/LegacyParticleTestSupport.h"
#include "Runtime/Particles/TrailRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <string>
#include <vector>

namespace
{
// Checks the serialized layout of seven component classes with one table-driven test. For each
// class it generates the type tree of a new component, compares the last top-level field names
// with the table, and then writes the component to bytes. Those bytes are read into a second
// component directly and into a third after byte swapping. Both are written again and must give
// the first bytes, so the type tree serves both the name check and the swapping.
class LegacyParticleTransferTest : public LegacyParticleTest
{
};

TEST_F(LegacyParticleTransferTest, OwnFieldsInOrderAndBothByteOrdersRoundTrip)
{
    struct Case
    {
        int classID;
        std::vector<std::string> lastFields; // the class's own top-level fields, in order
    } const cases[] = {
        {ClassID(LineRenderer), {"m_Positions", "m_Parameters", "m_UseWorldSpace"}},
        {ClassID(TrailRenderer),
         {"m_Time", "m_StartWidth", "m_EndWidth", "m_Colors", "m_MinVertexDistance", "m_Autodestruct"}},
        {ClassID(EllipsoidParticleEmitter),
         {"emitterVelocityScale", "tangentVelocity", "angularVelocity", "rndAngularVelocity", "rndRotation",
          "Simulate in Worldspace?", "m_OneShot", "m_Ellipsoid", "m_MinEmitterRange"}},
        {ClassID(MeshParticleEmitter),
         {"m_OneShot", "m_InterpolateTriangles", "m_Systematic", "m_MinNormalVelocity", "m_MaxNormalVelocity",
          "m_Mesh"}},
        {ClassID(ParticleAnimator),
         {"Does Animate Color?", "colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]", "colorAnimation[3]",
          "colorAnimation[4]", "worldRotationAxis", "localRotationAxis", "sizeGrow", "rndForce", "force", "damping",
          "stopSimulation", "autodestruct"}},
        {ClassID(ParticleRenderer),
         {"m_CameraVelocityScale", "m_StretchParticles", "m_LengthScale", "m_VelocityScale", "m_MaxParticleSize",
          "UV Animation"}},
        {ClassID(WorldParticleCollider),
         {"m_BounceFactor", "m_CollisionEnergyLoss", "m_CollidesWith", "m_SendCollisionMessage", "m_MinKillVelocity"}},
    };
    for (const Case& test : cases)
    {
        // Adds the class ID to failure messages, since the same checks run for every row.
        SCOPED_TRACE(test.classID);
        Transform& transform = m_Objects->Make("Stored");
        // The class is known only by its run-time ID here, so the component is added directly; the
        // fixture's Add needs the type at compile time.
        Object& written = *AddComponent(transform.GetGameObject(), test.classID);
        TypeTree tree;
        GenerateTypeTree(written, tree);
        // Must stop the test before the erase below: with fewer children than expected names,
        // end() minus the size would point before begin().
        ASSERT_GE(tree.m_Children.size(), test.lastFields.size());
        std::vector<std::string> names;
        for (const TypeTree& child : tree.m_Children)
            names.push_back(child.m_Name);
        // Drops the base class's fields from the front. For LineRenderer the last three names
        // stay, so a field added, removed or moved among a class's own fields makes the comparison
        // fail.
        names.erase(names.begin(), names.end() - long(test.lastFields.size()));
        EXPECT_EQ(test.lastFields, names);

        dynamic_array<UInt8> bytes(kMemDynamicArray);
        WriteObjectToVector(written, &bytes);
        Object& native = *AddComponent(m_Objects->Make("Native").GetGameObject(), test.classID);
        ReadObjectFromVector(&native, bytes);
        Object& swapped = *AddComponent(m_Objects->Make("Swapped").GetGameObject(), test.classID);
        // The tree describes the fields held in the bytes, which the swapper needs because
        // reversing a value depends on its width.
        ReadSwappedObject(swapped, swaptest::SwappedByTree(tree, bytes));
        for (Object* read : {&native, &swapped})
        {
            dynamic_array<UInt8> again(kMemDynamicArray);
            WriteObjectToVector(*read, &again);
            // Comparing rewritten bytes covers the base class's fields too and needs no getters
            // for the individual classes.
            EXPECT_EQ(StreamBytes(again), StreamBytes(bytes));
        }
    }
}
} // namespace
