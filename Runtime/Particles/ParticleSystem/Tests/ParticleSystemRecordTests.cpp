// The particle system component's serialized form: fields in order, and write-read-write stable in both
// byte orders.
#include "Runtime/Particles/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

#include <string>
#include <vector>

namespace
{
// Writes a particle system to bytes in memory, reads those bytes into a second system and writes
// that one again, expecting the same bytes. The byte order is a template parameter, so one set of
// helpers serves the native and the swapped form. The stored field names and types are checked
// apart from that, through the type tree.
template <bool kSwap> dynamic_array<UInt8> WriteSystem(ParticleSystem& system)
{
    dynamic_array<UInt8> bytes;
    MemoryCacherVectorWrite cacher(bytes);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(0).InitWrite(cacher);
    system.VirtualRedirectTransfer(writer);
    // Finishes the cached writer before the bytes are returned, so that nothing written is still
    // held back in it.
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

template <bool kSwap> void ReadSystem(ParticleSystem& system, const dynamic_array<UInt8>& bytes)
{
    MemoryCacherVectorRead cacher(bytes);
    StreamedBinaryRead<kSwap> reader;
    reader.Init(0).InitRead(cacher, 0, UInt32(bytes.size()));
    system.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

TEST_F(ParticleSystemTest, StoredFieldsInOrder)
{
    ParticleSystem& system = MakeSystem();
    TypeTree tree;
    GenerateTypeTree(system, tree);
    std::vector<std::string> rows;
    for (const TypeTree& child : tree.m_Children)
        rows.push_back(child.m_Name + ":" + child.m_Type);
    // The binary form carries no field names, so the order is part of the format: moving a field
    // would make stored data read into the wrong one.
    const std::vector<std::string> expected = {
        "m_GameObject:PPtr<GameObject>", "lengthInSec:float", "startDelay:float", "speed:float",
        "randomSeed:UInt32", "looping:bool", "prewarm:bool", "playOnAwake:bool", "moveWithTransform:bool",
        "InitialModule:InitialModule", "ShapeModule:ShapeModule", "EmissionModule:EmissionModule",
        "SizeModule:SizeModule", "RotationModule:RotationModule", "ColorModule:ColorModule", "UVModule:UVModule",
        "VelocityModule:VelocityModule", "ForceModule:ForceModule", "ExternalForcesModule:ExternalForcesModule",
        "ClampVelocityModule:ClampVelocityModule", "SizeBySpeedModule:SizeBySpeedModule",
        "RotationBySpeedModule:RotationBySpeedModule", "ColorBySpeedModule:ColorBySpeedModule",
        "CollisionModule:CollisionModule", "SubModule:SubModule"};
    EXPECT_EQ(rows, expected);
    system.Stop();
    system.Clear();
}

template <bool kSwap> void ExpectStableRoundTrip(ParticleSystem& written)
{
    SCOPED_TRACE(kSwap ? "swapped" : "native");
    const dynamic_array<UInt8> bytes = WriteSystem<kSwap>(written);
    // Produced on its own, without a game object, so what it holds is what the bytes give it.
    ParticleSystem& read = *static_cast<ParticleSystem*>(Object::Produce(ClassID(ParticleSystem)));
    ReadSystem<kSwap>(read, bytes);
    const ParticleSimulationData& data = read.GetData();
    EXPECT_EQ(data.settings.lengthInSec, 3.5f);
    EXPECT_FALSE(data.settings.looping);
    EXPECT_EQ(data.modules.uv.tilesX, 4);
    EXPECT_TRUE(data.modules.colorBySpeed.enabled);
    // A system just read must not rely on procedural state from before the read.
    EXPECT_TRUE(data.state.proceduralInvalid);
    EXPECT_FALSE(data.state.supportsProcedural); // a clamp-velocity module rules it out
    const dynamic_array<UInt8> again = WriteSystem<kSwap>(read);
    // Comparing all the bytes also covers the fields that are not checked one by one above.
    EXPECT_EQ(std::vector<UInt8>(again.begin(), again.end()), std::vector<UInt8>(bytes.begin(), bytes.end()));
    // The bytes include the game object reference of the written system. It is cleared first, so
    // destroying the copy does not involve that object.
    read.SetGameObjectInternal(nullptr);
    DestroyObjectHighLevel(&read);
}

TEST_F(ParticleSystemTest, WriteReadWriteIsStableInBothByteOrders)
{
    ParticleSystem& system = MakeSystem();
    system.Stop();
    system.Clear();
    ParticleSimulationData& data = system.GetData();
    // These values are checked again after the read, so a field that is skipped or shifted shows
    // up there.
    data.settings.lengthInSec = 3.5f;
    data.settings.looping = false;
    data.modules.uv.tilesX = 4;
    data.modules.colorBySpeed.enabled = true;
    data.modules.clampVelocity.enabled = true;
    data.modules.emission.m_BurstCount = 2;
    ExpectStableRoundTrip<false>(system);
    ExpectStableRoundTrip<true>(system);
}
} // namespace
