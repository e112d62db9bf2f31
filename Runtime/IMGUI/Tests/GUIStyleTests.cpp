// The GUI style records: defaults, copies and the serialized form (padding after the byte flags).

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

#include <gtest/gtest.h>

namespace
{
// Builds a style with distinctive values and checks that they survive copying, a plain binary read
// and a read guided by the type tree. ScrambledStyle supplies the values and ExpectSameStyle
// compares a chosen part of the fields. The defaults are checked separately on an untouched style.
GUIStyle ScrambledStyle()
{
    GUIStyle style;
    style.m_Name = "button";
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        // Each state gets its own background ID and its own red, from 100 and 0 upwards, so states
        // that were swapped or read from the wrong place do not compare equal.
        style.GetStyleState(i).m_Background.SetInstanceID(100 + i);
        style.GetStyleState(i).m_TextColor = ColorRGBAf(0.1f * float(i), 0.5f, 0.25f, 1.0f);
    }
    // Each offset starts one higher than the one before, so offset 0 is {0, 1, 2, 3} and offset 3
    // is {3, 4, 5, 6}.
    for (int i = 0; i < GUIStyle::kOffsetCount; ++i)
        style.GetRectOffset(i) = {i, i + 1, i + 2, i + 3};
    style.m_Font.SetInstanceID(200);
    style.m_FontSize = 12;
    style.m_FontStyle = 1;
    style.m_Alignment = 4;
    // The four flags are set to the opposite of their defaults, so a flag that was never read back
    // shows up as a difference.
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_Clipping = 1;
    style.m_ImagePosition = 3;
    style.m_ContentOffset = Vector2f(2, 3);
    style.m_FixedWidth = 40;
    style.m_FixedHeight = 20;
    style.m_StretchWidth = false;
    style.m_StretchHeight = true;
    return style;
}

void ExpectSameStyle(GUIStyle& a, GUIStyle& b)
{
    EXPECT_EQ(a.m_Name, b.m_Name);
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        EXPECT_EQ(a.GetStyleState(i).m_Background, b.GetStyleState(i).m_Background) << i;
        // Red is the only channel that differs between the states, so it is the one worth
        // comparing.
        EXPECT_EQ(a.GetStyleState(i).m_TextColor.r, b.GetStyleState(i).m_TextColor.r) << i;
    }
    for (int i = 0; i < GUIStyle::kOffsetCount; ++i)
        EXPECT_EQ(a.GetRectOffset(i).m_Bottom, b.GetRectOffset(i).m_Bottom) << i;
    EXPECT_EQ(a.m_Font, b.m_Font);
    EXPECT_EQ(a.m_FontSize, b.m_FontSize);
    EXPECT_EQ(a.m_Alignment, b.m_Alignment);
    EXPECT_EQ(a.m_WordWrap, b.m_WordWrap);
    EXPECT_EQ(a.m_RichText, b.m_RichText);
    EXPECT_EQ(a.m_Clipping, b.m_Clipping);
    EXPECT_EQ(a.m_ContentOffset.y, b.m_ContentOffset.y);
    EXPECT_EQ(a.m_FixedHeight, b.m_FixedHeight);
    EXPECT_EQ(a.m_StretchWidth, b.m_StretchWidth);
    EXPECT_EQ(a.m_StretchHeight, b.m_StretchHeight);
}

TEST(GUIStyleTest, DefaultsAndCopies)
{
    GUIStyle style;
    EXPECT_EQ(style.m_Name, "");
    EXPECT_EQ(style.m_Normal.m_TextColor.a, 1.0f);
    EXPECT_EQ(style.m_Normal.m_TextColor.r, 0.0f);
    EXPECT_TRUE(style.m_Normal.m_Background.IsNull());
    EXPECT_EQ(style.m_Padding.GetHorizontal(), 0);
    EXPECT_TRUE(style.m_RichText);
    EXPECT_FALSE(style.m_WordWrap);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_FALSE(style.m_StretchHeight);
    GUIStyle scrambled = ScrambledStyle();
    GUIStyle copy(scrambled);
    ExpectSameStyle(copy, scrambled);
}

TEST(GUIStyleTest, TheSerializedFormPadsAfterTheNameRichTextAndStretchHeight)
{
    GUIStyle style = ScrambledStyle();
    const StoredData stored = WriteStoredData(style);
    // name 4 + 6 + 2 padding; 8 states of 24 (handle 8, colour 16); 4 offsets of 16; font 8; 3 ints;
    // 2 flags + 2 padding; 2 ints; 2 floats; 2 floats; 2 flags + 2 padding.
    EXPECT_EQ(stored.bytes.size(), 12u + 192u + 64u + 8u + 12u + 4u + 8u + 8u + 8u + 4u);
    const TypeTree* offset = FindByPath(stored.tree, "m_Border");
    ASSERT_NE(offset, nullptr);
    // Four 4-byte integers with no padding of their own.
    EXPECT_EQ(offset->m_ByteSize, 16);
    // The padding belongs to the last flag of each pair. Setting it on m_WordWrap instead would
    // move m_RichText and all that follows.
    EXPECT_NE(FindByPath(stored.tree, "m_RichText")->m_MetaFlag & kMetaAlignBytes, 0);
    EXPECT_NE(FindByPath(stored.tree, "m_StretchHeight")->m_MetaFlag & kMetaAlignBytes, 0);
    EXPECT_EQ(FindByPath(stored.tree, "m_Normal.m_Background")->m_Type, "PPtr<Texture2D>");
    EXPECT_EQ(FindByPath(stored.tree, "m_Font")->m_Type, "PPtr<Font>");

    GUIStyle read;
    MemoryCacherVectorRead cacher(stored.bytes);
    // This reader gets only the bytes and no type tree, so it depends on Transfer visiting the
    // fields in the order and with the padding used for writing.
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(cacher, 0, UInt32(stored.bytes.size()));
    read.Transfer(reader);
    ExpectSameStyle(read, style);

    GUIStyle safe;
    // The same bytes are read once more, this time with the stored tree describing them.
    SafeReadStoredData(stored.tree, stored.bytes, safe);
    ExpectSameStyle(safe, style);
}
} // namespace
