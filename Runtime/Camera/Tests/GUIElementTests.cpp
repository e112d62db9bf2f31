// Screen-space GUI elements through a camera's GUILayer: their stored form in both byte orders; picking by
// local z (layer 2 never picked, edges, equal z), changes applied only when the layer renders, an ID that no
// longer resolves skipped, the texture's screen rectangle from its transform and pixel inset, and an empty
// text's zero rectangle.

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Camera/GUIText.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
class GUIElementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager->SetWindowRect(Rectf(0, 0, 640, 480));
        m_Camera = &MakeCamera(m_Objects, "Camera");
        m_Layer = static_cast<GUILayer*>(AddComponent(m_Camera->GetGameObject(), ClassID(GUILayer)));
    }

    // A texture element covering the pixel square (x, y, size, size) (y up) at local z.
    GUITexture& Square(float x, float y, float size, float z, int layer = 0)
    {
        Transform& transform = m_Objects.Make("Element");
        transform.SetLocalPosition(Vector3f(0, 0, z));
        transform.SetLocalScale(Vector3f(0, 0, 1));
        transform.GetGameObject().SetLayer(layer);
        auto* texture =
            static_cast<GUITexture*>(AddComponent(transform.GetGameObject(), ClassID(GUITexture)));
        texture->m_PixelInset = Rectf(x, y, size, size);
        return *texture;
    }
    GUIElement* Pick(float x, float y) { return m_Layer->HitTest(Vector2f(x, y)); }

    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
    Camera* m_Camera = nullptr;
    GUILayer* m_Layer = nullptr;
};

TEST_F(GUIElementTest, PickingTakesTheGreatestZAndSeesChangesOnlyAfterARender)
{
    GUITexture& back = Square(100, 100, 50, 1);
    GUITexture& front = Square(120, 120, 50, 2);
    EXPECT_EQ(Pick(130, 130), nullptr); // not yet rendered: the additions still wait
    m_Layer->RenderGUILayer();
    EXPECT_EQ(Pick(130, 130), &front);
    EXPECT_EQ(Pick(105, 105), &back);

    front.SetEnabled(false); // leaves at the next render
    EXPECT_EQ(Pick(130, 130), &front);
    m_Layer->RenderGUILayer();
    EXPECT_EQ(Pick(130, 130), &back);
}

TEST_F(GUIElementTest, EdgesLayerTwoAndEqualZ)
{
    GUITexture& square = Square(100, 100, 50, 0);
    GUITexture& hidden = Square(300, 300, 50, 5, 2);
    GUITexture& one = Square(400, 100, 50, 3);
    GUITexture& other = Square(400, 100, 50, 3);
    GUITexture* lowerID = one.GetInstanceID() < other.GetInstanceID() ? &one : &other;
    m_Layer->RenderGUILayer();
    EXPECT_EQ(Pick(100, 100), &square); // left and bottom edges inside
    EXPECT_EQ(Pick(149.9f, 149.9f), &square);
    EXPECT_EQ(Pick(150, 120), nullptr); // right and top edges outside
    EXPECT_EQ(Pick(120, 150), nullptr);
    EXPECT_EQ(Pick(310, 310), nullptr); // layer 2 is never picked
    EXPECT_TRUE(hidden.HitTest(Vector2f(310, 310), m_Camera->GetPixelRect(false)));
    EXPECT_EQ(Pick(410, 110), lowerID); // equal z: the lower instance ID
    EXPECT_EQ(Pick(-5, 10), nullptr);   // outside the viewport
}

TEST_F(GUIElementTest, ADestroyedElementIsSkipped)
{
    GUITexture& square = Square(100, 100, 50, 0);
    m_Layer->RenderGUILayer();
    DestroyObjectHighLevel(&square.GetGameObject());
    EXPECT_EQ(Pick(110, 110), nullptr);
    m_Layer->RenderGUILayer();
}

TEST_F(GUIElementTest, ScreenRectsOfTexturesAndEmptyTexts)
{
    GUITexture& texture = Square(-32, -32, 64, 0);
    texture.GetGameObject().GetComponent<Transform>().SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
    EXPECT_EQ(texture.GetScreenRect(Rectf(0, 0, 640, 480)), Rectf(288, 208, 64, 64));
    Transform& scaled = texture.GetGameObject().GetComponent<Transform>();
    scaled.SetLocalScale(Vector3f(0.5f, 0.25f, 1));
    EXPECT_EQ(texture.GetScreenRect(Rectf(0, 0, 640, 480)), Rectf(160 - 32, 180 - 32, 320 + 64, 120 + 64));

    Transform& holder = m_Objects.Make("Text");
    auto* text = static_cast<GUIText*>(AddComponent(holder.GetGameObject(), ClassID(GUIText)));
    EXPECT_TRUE(text->m_PixelCorrect);
    EXPECT_EQ(text->m_LineSpacing, 1.0f);
    EXPECT_EQ(text->GetScreenRect(Rectf(0, 0, 640, 480)), Rectf(0, 0, 0, 0));
}

// Written, read back and written again equal; written in the other byte order and read back equal too.
void ExpectRoundTripsInBothByteOrders(Object& object, int classID)
{
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(object, &data);
    ScopedObject copy(Object::Produce(classID));
    ReadObjectFromVector(copy.get(), data);
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*copy, &again);
    EXPECT_EQ(StreamBytes(again), StreamBytes(data));
    ScopedObject swappedCopy(Object::Produce(classID));
    ReadSwappedObject(*swappedCopy, WriteSwappedObject(object));
    dynamic_array<UInt8> fromSwapped(kMemDynamicArray);
    WriteObjectToVector(*swappedCopy, &fromSwapped);
    EXPECT_EQ(StreamBytes(fromSwapped), StreamBytes(data));
}

TEST_F(GUIElementTest, TextsTexturesAndLayersRoundTripInBothByteOrders)
{
    ScopedObject textObject(Object::Produce(ClassID(GUIText)));
    auto& text = static_cast<GUIText&>(*textObject);
    text.m_Text = "Frame 12";
    text.m_Anchor = 4;
    text.m_Alignment = 1;
    text.m_PixelOffset = Vector2f(3, -7);
    text.m_TabSize = 2;
    text.m_FontSize = 18;
    text.m_PixelCorrect = false;
    ExpectRoundTripsInBothByteOrders(text, ClassID(GUIText));

    ScopedObject textureObject(Object::Produce(ClassID(GUITexture)));
    auto& texture = static_cast<GUITexture&>(*textureObject);
    texture.m_Color = ColorRGBAf(1, 0.25f, 0, 1);
    texture.m_PixelInset = Rectf(-32, -32, 64, 64);
    texture.m_LeftBorder = 10;
    texture.m_BottomBorder = 3;
    ExpectRoundTripsInBothByteOrders(texture, ClassID(GUITexture));

    ScopedObject layer(Object::Produce(ClassID(GUILayer)));
    ExpectRoundTripsInBothByteOrders(*layer, ClassID(GUILayer));
}
} // namespace
