// The Material and Shader bindings as scripts use them: materials made from shader text, their
// properties, passes and keywords, the global keyword mask, and the logged refusals.

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"

#include <memory>

namespace
{
// Runs the Material, Shader, skybox and property block bindings from managed fixtures and checks
// the returned strings, the native state and the log. Each test gets a fresh
// ShaderTestEnvironment, created after the base set-up and released before the base tear-down.
// Refusals show up in two ways: as an exception in the returned text, or as a logged message
// counted with LogModeRecorder. Global keywords outlive a test, so the one that changes them puts
// them back.
class MaterialBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        m_Shaders.reset(new ShaderTestEnvironment());
    }
    void TearDown() override
    {
        m_Shaders.reset();
        BindingTest::TearDown();
    }
    std::unique_ptr<ShaderTestEnvironment> m_Shaders;
};

TEST_F(MaterialBindings, AMaterialFromShaderTextTakesPropertiesPassesAndQueue)
{
    // The recorder must exist before the fixture runs, or the messages counted below would be
    // missed.
    LogModeRecorder log;
    const std::vector<std::string> expected = {
        "6", "2", "3",        // Lerp clamps t above 1 and below 0
        "1", "False", "False", // one pass; SetPass past it, and below 0, refuse
        "3000", "0.25", "True False", "Test/Valued",
        "6",                   // a copy keeps the values
        "1",
    };
    EXPECT_EQ(CallStrings("MaterialFixture", "Properties"), expected);
    // With one pass, index 0 is the only valid one. Index 1 equals the count and -1 lies below it,
    // and each attempt logs exactly once.
    EXPECT_EQ(LogModeRecorder::Count("Trying to access pass 1, but material 'Valued' subshader (0) has only 1 valid passes."), 1);
    EXPECT_EQ(LogModeRecorder::Count("Trying to access pass -1, but material 'Valued' subshader (0) has only 1 valid passes."), 1);
    EXPECT_EQ(Call("MaterialFixture", "Keywords"), "FIRST_ON,SECOND_ON 0");
}

TEST_F(MaterialBindings, AGlobalKeywordOnThenOffRestoresTheMask)
{
    // A copy of the whole mask: it is what toggling must lead back to, and what the test restores
    // after the keyword has been left on.
    const ShaderKeywordSet before = g_ShaderKeywords;
    MonoString* keyword = Text("SCRIPT_KEYWORD_ON");
    Invoke("MaterialFixture", "ToggleGlobalKeyword", {keyword});
    EXPECT_EQ(g_ShaderKeywords, before);
    Invoke("MaterialFixture", "EnableGlobalKeyword", {keyword});
    EXPECT_TRUE(IsShaderKeywordEnabled(g_ShaderKeywords, GetShaderKeywordIndex("SCRIPT_KEYWORD_ON")));
    g_ShaderKeywords = before;
}

TEST_F(MaterialBindings, MissingObjectsRaiseAndEmptyNamesAreLogged)
{
    LogModeRecorder log;
    const std::string null = "NullReferenceException: ";
    // The entries follow the order of the calls in the fixture, so a new call there needs its
    // entry at the same place here.
    const std::vector<std::string> expected = {"ok", "ok", "ok", "ok", null, null, null, null, null,
                                               "ok", "ok", "True", "ok", "True"};
    std::vector<std::string> outcomes = CallStrings("MaterialFixture", "Hostile");
    // Cuts each null-reference outcome down to its prefix, as the rest of the message is not under
    // test. Other outcomes keep their full text, so an unexpected exception is readable in the
    // failure.
    for (std::string& outcome : outcomes)
        if (outcome.rfind(null, 0) == 0)
            outcome = null;
    EXPECT_EQ(outcomes, expected);
    // The outcome list does not show which calls were refused through the log, so those refusals
    // are counted here.
    EXPECT_EQ(LogModeRecorder::Count("SetGlobalTextureMatrixName: Invalid empty propertyName"), 1);
    EXPECT_EQ(LogModeRecorder::Count("SetGlobalTextureMatrixName: Invalid empty matrixName"), 1);
    EXPECT_EQ(LogModeRecorder::Count("Trying to copy properties from null material."), 2);
}
} // namespace

namespace
{
TEST_F(MaterialBindings, ANullSkyboxClearsTheScenesSkybox)
{
    // SetUp does not create render settings, and both the skybox calls and the check below need
    // them.
    EnsureManager(ManagerContext::kRenderSettings, ClassID(RenderSettings));
    EXPECT_EQ(Call("SkyboxFixture", "SetThenClear"), "True True");
    // The returned text tells only what the script saw; this confirms that the native reference is
    // cleared too.
    EXPECT_TRUE(GetRenderSettings().GetSkyboxMaterial().IsNull());
}
} // namespace

namespace
{
TEST_F(MaterialBindings, APropertyBlockHoldsFloatsAndFourFloatVectorsAndRaisesOnceDestroyed)
{
    MonoObject* managed = Invoke("PropertyBlockFixture", "Filled", {});
    ScriptingPropertyBlock* block = GetScriptingPropertyBlock(managed);
    // A null block would be dereferenced by the next lines, so the test stops here.
    ASSERT_NE(block, nullptr);
    // One float and two vectors make three properties, whose values lie together in a single float
    // buffer.
    EXPECT_EQ(block->block.GetProperties().size(), 3u);
    EXPECT_EQ(block->block.GetBuffer().size(), 9u); // 1 + 4 + 4
    const std::string null = "NullReferenceException: ";
    // Destroying succeeds once, and the three uses that follow raise.
    EXPECT_EQ(CallStrings("PropertyBlockFixture", "Destroyed"), (std::vector<std::string>{"ok", null, null, null}));
}
} // namespace
