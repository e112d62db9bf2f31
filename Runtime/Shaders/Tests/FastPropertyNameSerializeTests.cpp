// A property name in serialized data: its streamed bytes, and reading it back into an id in both byte
// orders (an alias comes back as its table's own name).

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Shaders/ShaderNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct PropertyHolder
{
    FastPropertyName m_Property;
    SInt32 m_After = 0;
    static const char* GetTypeString() { return "PropertyHolder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Property);
        TRANSFER(m_After);
    }
};
} // namespace

TEST(FastPropertyNameSerialize, StreamedFormIsTheNameAlignedToFourBytes)
{
    PropertyHolder holder;
    holder.m_Property = MakeFastPropertyName("_Tint");
    holder.m_After = 0x01020304;
    const dynamic_array<UInt8> bytes = WriteValue<false>(holder);
    const std::vector<int> expected = {5, 0, 0, 0, '_', 'T', 'i', 'n', 't', 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(expected, ToVector(bytes));
}

TEST(FastPropertyNameSerialize, ReadingInternsTheStoredName)
{
    struct Case
    {
        const char* written;
        const char* readBack;
    } cases[] = {
        {"_MainTex", "_MainTex"},
        {"_NeverSeenBefore", "_NeverSeenBefore"},
        {"glstate_matrix_projection", "glstate_matrix_projection"},
        {"glstate_light1_diffuse", "zelta_LightColor1"}, // an alias answers with the table's name
        {"white", "white"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        PropertyHolder holder;
        holder.m_Property = MakeFastPropertyName(c.written);
        holder.m_After = 77;

        PropertyHolder streamed;
        ReadValue<false>(WriteValue<false>(holder), streamed);
        EXPECT_EQ(holder.m_Property.index, streamed.m_Property.index);
        EXPECT_STREQ(c.readBack, streamed.m_Property.GetName());
        EXPECT_EQ(77, streamed.m_After);

        // Byte-swapped data comes to the same id.
        PropertyHolder swapped;
        ReadValue<true>(WriteValue<true>(holder), swapped);
        EXPECT_EQ(holder.m_Property.index, swapped.m_Property.index);
    }
}
