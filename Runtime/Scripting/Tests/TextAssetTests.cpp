/*
 * Checks that SetScriptText filters malformed UTF-8 down to plain ASCII for a text but stores it
 * whole for a binary asset.
 */
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"

#include <gtest/gtest.h>

TEST(TextAsset, TextThatIsNotUTF8KeepsItsASCIIBytesUnlessBinary)
{
    InitializeEngineForTests();
    TextAsset* asset = Object::Produce<TextAsset>();
    // The literals are split because b and c would extend the hex escapes; 0x7f is 127, which the
    // filter drops too.
    const EngineString invalid("a\xff" "b\x7f" "c", 5);
    EXPECT_TRUE(asset->SetScriptText(invalid, false));
    EXPECT_EQ(EngineString("abc"), asset->GetScript());
    EXPECT_TRUE(asset->SetScriptText(invalid, true));
    EXPECT_EQ(invalid, asset->GetScript());
    const EngineString valid("gr\xc3\xbc\xc3\x9f", 6);
    asset->SetScriptText(valid, false);
    EXPECT_EQ(valid, asset->GetScript());
    DestroyObjectHighLevel(asset);
}
