// Halos: the manager's records and handles, its one registration, what it draws for the current camera
// (fade between one and two radii, skipped halos, the strip limit), and the halos of components and
// lights, and a halo's colour bytes through the readers in both byte orders.
#include "Runtime/Camera/Drawing/Halo.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Camera/Drawing/HaloManager.h"
#include "Runtime/Camera/Drawing/Tests/GlowTestSupport.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
// The tests read back vertices and call logs, not pixels, so one plain white pass is enough to
// give the halos a material to draw with.
const char kGlowShader[] = R"(Shader "Test/Glow" { SubShader { Pass { Color (1, 1, 1, 1) } } })";

// Fixture with one halo manager, one render settings object and one current camera, all on a
// device that keeps the last vertices drawn. Tests fill the manager directly or through
// components, call RenderHalos themselves and compare the vertices, which are in camera space.
class HaloTest : public ::testing::Test
{
protected:
    // The device goes in before the material is created. The manager is woken here once, which
    // puts it in the render manager's queue, and the camera must be current because RenderHalos
    // takes no camera argument.
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Material = Material::CreateMaterialFromSource(kGlowShader, 0);
        HaloManager::SetHaloMaterial(m_Material);
        m_Settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        m_Settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
        m_Halos = static_cast<HaloManager*>(Object::Produce(ClassID(HaloManager)));
        SetManagerPtrInContext(ManagerContext::kHaloManager, m_Halos);
        m_Halos->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Camera = &MakeCamera(*m_Objects, "Camera");
        m_RenderManager->SetCurrentCamera(m_Camera);
    }
    // The game objects go first: their Halo and Light components own entries in the manager, which
    // has to exist while they give them up. Each manager pointer is cleared from the context
    // before its object is deleted, so the context never holds a dangling pointer. The shader is
    // fetched while the material that leads to it still exists.
    void TearDown() override
    {
        m_Objects.reset();
        SetManagerPtrInContext(ManagerContext::kHaloManager, nullptr);
        DeleteObjectInternal(m_Halos);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        DeleteObjectInternal(m_Settings);
        HaloManager::SetHaloMaterial(nullptr);
        Shader* shader = m_Material->GetShader();
        DestroyObjectHighLevel(m_Material);
        DestroyObjectHighLevel(shader);
        SetGfxDevice(nullptr);
    }

    // An entry straight ahead of the camera (which looks along +z from the origin).
    int AddHaloAhead(float distance, float size, ColorRGBA32 color = ColorRGBA32(200, 100, 50, 255))
    {
        // AddHalo only reserves an entry and returns its handle; UpdateHalo fills in position,
        // colour, size and layer mask. The mask 1 is the bit of layer 0.
        const int handle = m_Halos->AddHalo();
        m_Halos->UpdateHalo(handle, Vector3f(0, 0, distance), color, size, 1);
        return handle;
    }

    // Members are destroyed in reverse order, so the device outlives the shader environment and
    // the render manager declared after it.
    GlowCapturingDevice m_Device;
    ShaderTestEnvironment m_Environment;
    ScopedRenderManager m_RenderManager;
    // Held by pointer so that TearDown can destroy the objects before the manager, instead of
    // waiting for the fixture's own destruction.
    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
    Material* m_Material = nullptr;
    RenderSettings* m_Settings = nullptr;
    HaloManager* m_Halos = nullptr;
    Camera* m_Camera = nullptr;
};

// Each channel becomes channel * (weight + 1) / 256, rounded down. With weight 127, 255 gives 127,
// 128 gives 64 and 1 gives 0. The added one makes weight 255 return the colour unchanged, while
// weight 0 still takes 255 down to 0.
TEST(ColorScaleTest, ScalesEveryChannelByTheWeightPlusOneOver256)
{
    const ColorRGBA32 color(255, 128, 1, 255);
    EXPECT_EQ(color.Scale(127), ColorRGBA32(127, 64, 0, 127));
    EXPECT_EQ(color.Scale(255), color);
    EXPECT_EQ(color.Scale(0), ColorRGBA32(0, 0, 0, 0));
}

// Handles come from the last entry, not from a counter, so a deleted handle can be given out
// again. Deleting 3 leaves 2 last and the next is 3 once more; deleting 2 from the middle leaves 3
// last and the next is 4. Code that deletes a halo must therefore forget its handle.
TEST_F(HaloTest, TheNextHandleIsOnePastTheLastEntrys)
{
    EXPECT_EQ(m_Halos->AddHalo(), 1);
    EXPECT_EQ(m_Halos->AddHalo(), 2);
    EXPECT_EQ(m_Halos->AddHalo(), 3);
    m_Halos->DeleteHalo(3);
    EXPECT_EQ(m_Halos->AddHalo(), 3);
    m_Halos->DeleteHalo(2);
    EXPECT_EQ(m_Halos->AddHalo(), 4);
    ASSERT_EQ(m_Halos->GetHalos().size(), 3u);
    EXPECT_EQ(m_Halos->GetHalos()[1].handle, 3); // order kept
}

// SetUp has already woken the manager, so the call here is the second and must not add another
// registration.
TEST_F(HaloTest, AManagerWokenTwiceSitsOnceAtQueue3000)
{
    m_Halos->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const RenderManager::QueueRenderables& renderables = m_RenderManager->GetQueueRenderables();
    ASSERT_EQ(renderables.size(), 1u);
    EXPECT_EQ(renderables.begin()->first, 3000);
}

// At distance 3 the weight 128 scales 200 to 200 * 129 / 256 = 100 and alpha 255 to 128. At one
// radius the weight is 0, yet the halo is still drawn, in transparent black; from two radii on the
// weight stays at 255.
TEST_F(HaloTest, FadesOutFromTwoRadiiToOneAndSkipsWhatIsCloserOrBehind)
{
    struct Case
    {
        float distance;
        bool drawn;
        ColorRGBA32 color;
    };
    // Size 2: one radius at 2, two at 4; at 3, k = floor(3 * 255 / 2 - 255 + 0.5) = 128.
    const Case cases[] = {{2.0f, true, ColorRGBA32(0, 0, 0, 0)},
                          {3.0f, true, ColorRGBA32(100, 50, 25, 128)},
                          {4.0f, true, ColorRGBA32(200, 100, 50, 255)},
                          {9.0f, true, ColorRGBA32(200, 100, 50, 255)},
                          {1.5f, false, ColorRGBA32()},
                          {-5.0f, false, ColorRGBA32()}};
    for (const Case& c : cases)
    {
        const int handle = AddHaloAhead(c.distance, 2.0f);
        m_Device.ClearLog();
        m_Halos->RenderHalos(false);
        const std::vector<CameraSpaceVertex>& drawn = m_Device.GetDrawn();
        // One halo takes 21 vertices. The capture keeps the last chunk until another is drawn, so
        // reading 0 at distance 1.5 also shows that an empty chunk replaced the 21 vertices of the
        // case before.
        ASSERT_EQ(drawn.size(), c.drawn ? 21u : 0u) << c.distance;
        if (c.drawn)
        {
            EXPECT_EQ(drawn[0].color, c.color) << c.distance;
            // Camera space looks along -z, so a halo ahead has negative z. The centre is pulled a
            // third of the size towards the camera: at distance 3, -3 + 0.666 = -2.334.
            EXPECT_FLOAT_EQ(drawn[0].position.z, -c.distance + 2.0f * 0.333f);
            // The left rim point, at the halo's depth, then the centre again.
            EXPECT_FLOAT_EQ(drawn[2].position.x, -2.0f);
            EXPECT_FLOAT_EQ(drawn[2].position.z, -c.distance);
            EXPECT_FLOAT_EQ(drawn[2].v, 0.5f);
            EXPECT_EQ(drawn[19].u, 0.5f);
            EXPECT_EQ(drawn[20].u, 0.5f);
        }
        // Removed so that the next case draws its own halo alone.
        m_Halos->DeleteHalo(handle);
    }
}

// At distance 10 and size 1 the halo is far beyond two radii, so only the mask, and then the skip
// argument, can keep it from being drawn. With skip set not even a chunk is requested.
TEST_F(HaloTest, AHaloOutsideTheCullingMaskOrWithSkipSetIsNotDrawn)
{
    const int handle = AddHaloAhead(10.0f, 1.0f);
    m_Halos->UpdateHalo(handle, Vector3f(0, 0, 10), ColorRGBA32(255, 255, 255, 255), 1.0f, 1u << 4);
    m_Camera->SetCullingMask(~(1u << 4));
    m_Halos->RenderHalos(false);
    EXPECT_TRUE(m_Device.GetDrawn().empty());
    m_Camera->SetCullingMask(~0u);
    m_Device.ClearLog();
    m_Halos->RenderHalos(true);
    EXPECT_EQ(m_Device.CountCalls("dynvbo.GetChunk"), 0);
}

// 3120 * 21 = 65520 vertices, the most whole halos that fit in 65536. The 3121st halo is left out
// rather than starting a second chunk.
TEST_F(HaloTest, At3120HalosOneStripOfOneChunkIsDrawnOnce)
{
    // Distances start at 10 with size 1, so no halo is dropped for being too close and the limit
    // alone decides the count.
    for (int i = 0; i < 3121; ++i)
        AddHaloAhead(10.0f + float(i), 1.0f);
    m_Device.ClearLog();
    m_Halos->RenderHalos(false);
    EXPECT_EQ(m_Device.CountCalls("dynvbo.GetChunk(mask 13, 65520, 0, mode 1)"), 1);
    EXPECT_EQ(m_Device.CountCalls("dynvbo.DrawChunk(vertices 65520)"), 1);
}

TEST_F(HaloTest, AHaloComponentFollowsItsObjectAndLeavesWhenDisabled)
{
    Transform& transform = m_Objects->Make("Glow");
    // Set before the component is added, so the entry made on adding must already carry the bit of
    // layer 3.
    transform.GetGameObject().SetLayer(3);
    Halo& halo = *static_cast<Halo*>(AddComponent(transform.GetGameObject(), ClassID(Halo)));
    EXPECT_EQ(halo.GetColor(), ColorRGBA32(128, 128, 128, 255));
    EXPECT_EQ(halo.GetSize(), 5.0f);
    ASSERT_EQ(m_Halos->GetHalos().size(), 1u);
    EXPECT_EQ(m_Halos->GetHalos()[0].layerMask, 1u << 3);

    transform.SetPosition(Vector3f(1, 2, 3));
    // The entry follows the move at once, without a render or an update call in between.
    EXPECT_EQ(m_Halos->GetHalos()[0].position, Vector3f(1, 2, 3));
    halo.SetEnabled(false);
    EXPECT_TRUE(m_Halos->GetHalos().empty());
    // Handles start at 1, so 0 stands for having no entry.
    EXPECT_EQ(halo.GetHandle(), 0);
}

// A light's halo and a Halo component on the same object hold separate entries, so turning one off
// must leave the other alone.
TEST_F(HaloTest, ALightHaloScalesByTheHaloStrengthBesideTheObjectsOwnHalo)
{
    Transform& transform = m_Objects->Make("Lamp");
    Light& light = *static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_TRUE(m_Halos->GetHalos().empty());
    light.SetDrawHalo(true);
    AddComponent(transform.GetGameObject(), ClassID(Halo));
    ASSERT_EQ(m_Halos->GetHalos().size(), 2u);
    // Halo strength 0.5: colour x 0.5 (intensity 1, alpha 1), radius 10 x 0.5.
    const HaloEntry& lightHalo = m_Halos->GetHalos()[0];
    // Red is 1 * 0.5 * 255 = 127.5, rounded to 128; green is 0.25 * 255 = 63.75, rounded to 64.
    // Alpha is scaled too.
    EXPECT_EQ(lightHalo.color, ColorRGBA32(128, 64, 0, 128));
    EXPECT_EQ(lightHalo.size, 5.0f);
    // A new strength reaches the halos of the lights there are.
    m_Settings->SetHaloStrength(1.0f);
    // No call is made on the light: changing the setting alone must refresh its entry.
    EXPECT_EQ(m_Halos->GetHalos()[0].color, ColorRGBA32(255, 128, 0, 255));
    EXPECT_EQ(m_Halos->GetHalos()[0].size, 10.0f);
    light.SetDrawHalo(false);
    EXPECT_EQ(m_Halos->GetHalos().size(), 1u);
    EXPECT_EQ(light.GetHaloHandle(), 0);
}
} // namespace

namespace
{
// A halo's colour is four bytes r, g, b, a in either byte order: the streamed writer and reader never swap
// them, and the type-tree reader under the swap flag reads "rgba" as a plain word and reverses its bytes.
TEST(HaloTransferTest, TheColourBytesKeepTheirOrderThroughBothReadersInBothByteOrders)
{
    ScopedObject object(Object::Produce(ClassID(Halo)));
    Halo& halo = static_cast<Halo&>(*object);
    halo.Reset();
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(halo, &bytes);
    // The stream ends with the colour and the size.
    const size_t colour = bytes.size() - 8;
    // Four different values, so a reversed order would show up as 40, 30, 20, 10.
    const UInt8 rgba[4] = {10, 20, 30, 40};
    const float size = 2.5f;
    std::memcpy(&bytes[colour], rgba, 4);
    std::memcpy(&bytes[colour + 4], &size, 4);
    ReadObjectFromVector(&halo, bytes);
    const ColorRGBA32 expected(10, 20, 30, 40);
    ASSERT_EQ(halo.GetColor(), expected);

    const dynamic_array<UInt8> swapped = WriteSwappedObject(halo);
    ASSERT_EQ(swapped.size(), bytes.size());
    EXPECT_EQ(std::vector<UInt8>(swapped.begin() + long(colour), swapped.begin() + long(colour) + 4),
              std::vector<UInt8>(rgba, rgba + 4));
    // The size next to the colour is swapped as a word, which proves that the stream really is in
    // the other byte order and that the colour alone was left as it was.
    EXPECT_EQ(ReadWord<UInt32>(swapped, colour + 4), ReadWord<UInt32>(SwapStreamWords(bytes, {}), colour + 4));

    TypeTree tree;
    GenerateTypeTree(halo, tree);
    for (bool swap : {false, true})
    {
        // A new object for each byte order, so values read in the first round cannot pass for
        // those of the second.
        ScopedObject readObject(Object::Produce(ClassID(Halo)));
        Halo& read = static_cast<Halo&>(*readObject);
        SafeReadObject(read, tree, swap ? swapped : bytes, swap ? kTransferSwapEndian : 0);
        EXPECT_EQ(read.GetColor(), expected) << swap;
        EXPECT_EQ(read.GetSize(), size) << swap;
    }
    // The same swapped bytes go through the streamed reader, which works without a type tree.
    ScopedObject streamedObject(Object::Produce(ClassID(Halo)));
    Halo& streamed = static_cast<Halo&>(*streamedObject);
    ReadSwappedObject(streamed, swapped);
    EXPECT_EQ(streamed.GetColor(), expected);
    EXPECT_EQ(streamed.GetSize(), size);
}
} // namespace
