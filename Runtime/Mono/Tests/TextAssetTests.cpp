// Text assets: a text the script runtime cannot take as a string keeps only its plain ASCII, unless it
// is marked binary; the stored form keeps any bytes.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/Mono/Tests/ScriptTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
class TextAssetTest : public ScriptRuntimeTest
{
};

TEST_F(TextAssetTest, InvalidUtf8KeepsItsBytesBelow127UnlessBinary)
{
    TextAsset* asset = Object::Produce<TextAsset>();
    const std::string valid = "Gr\xC3\xBC\xC3\x9F"
                              "e\n";
    const std::string invalid = std::string("ab\xFF\xC3") + "c\x7F" + "d\x80";
    struct Case
    {
        std::string text;
        bool binary;
        std::string expected;
    };
    const Case cases[] = {
        {valid, false, valid},
        {invalid, false, "abcd"},
        {invalid, true, invalid},
        {"", false, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(asset->SetScriptText(c.text, c.binary));
        EXPECT_EQ(asset->GetScriptText(), c.expected);
    }

    const std::string bytes("\x00\x01\xFE\xFF", 4);
    asset->AssignScriptText(bytes);
    asset->SetPathName("Assets/Data.bytes");
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(*asset, &data);
    TextAsset* copy = Object::Produce<TextAsset>();
    ReadObjectFromVector(copy, data);
    EXPECT_EQ(copy->GetScriptText(), bytes);
    EXPECT_EQ(copy->GetPathName(), "Assets/Data.bytes");
    DestroyObjectHighLevel(asset, true);
    DestroyObjectHighLevel(copy, true);
}
} // namespace
