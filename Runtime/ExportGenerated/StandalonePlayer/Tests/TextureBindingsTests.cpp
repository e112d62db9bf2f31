// The Texture and Texture2D bindings as scripts use them: textures a script makes, their pixels, the
// refusals for unreadable textures and bad arguments, image files in and out, and atlas packing.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include <sstream>
#include <unistd.h>

namespace
{
const std::string kUnreadable = "ZeltaException: Texture 'Gradient' is not readable, the texture memory can not be "
                                "accessed from scripts. You can make the texture readable in the Texture Import "
                                "Settings.";

class TextureBindings : public BindingTest
{
protected:
    static Texture2D* Gradient() { return ResolveScriptingWrapper<Texture2D>(Invoke("TextureFixture", "Gradient", {})); }
    static int CountTextures() { return Object::FindObjectsOfType(ClassID(Texture2D)); }
};

TEST_F(TextureBindings, AScriptMadeTextureHoldsWhatTheScriptWrote)
{
    Texture2D* texture = Gradient();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(texture->GetStoredColorSpace(), 1); // not linear: sRGB
    EXPECT_EQ(texture->GetPixel(0, 2, 1), ColorRGBAf(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f));
    // Size, format, levels; 8 colours; pixel (1, 1) of the 32-bit read; the second of the block;
    // (3, 0) red; the texel width. The 8-bit channels read back as n / 255.
    EXPECT_EQ(Call("TextureFixture", "ReadBack"), "4x2 RGBA32 1 8 64,128 2 0.5019608 0.7490196 0.25");
    EXPECT_EQ(Call("TextureFixture", "Settings"), "Point Clamp 3 0.25");
}

// Resize with a format raises nothing for it: the texture itself refuses, with its own log, and keeps
// its size.
TEST_F(TextureBindings, AnUnreadableTextureRefusesPixelAccessFromScripts)
{
    Texture2D* texture = Gradient();
    const std::vector<std::string> expected = {kUnreadable, kUnreadable, kUnreadable, kUnreadable, kUnreadable,
                                               "false", "4"};
    EXPECT_EQ(CallStrings("TextureFixture", "Unreadable", {ObjectToScriptingObject(texture)}), expected);
    EXPECT_EQ(texture->GetDataWidth(), 4);
}

TEST_F(TextureBindings, BadArgumentsGiveTheScriptsExceptionsAndLeaveNoObject)
{
    const int before = CountTextures();
    const std::string failed = "ZeltaException: Failed to create texture because of invalid parameters.";
    const std::vector<std::string> expected = {
        "null",        // the block's size overflows
        "null",        // a negative side
        "1",           // a level past the smallest still has one pixel
        "ArgumentException: Invalid mip level -1",
        "ArgumentException: Invalid mip level 32",
        "NullReferenceException: colors",
        "ok",          // too few colours: the native side refuses with a log
        "ok",          // likewise for the 32-bit pixels
        "NullReferenceException: data",
        "false",       // not an image
        "NullReferenceException: ",
        "NullReferenceException: ",
        "NullReferenceException: ",
        failed,
        failed,
    };
    std::vector<std::string> outcomes = CallStrings("TextureFixture", "Hostile");
    for (std::string& outcome : outcomes)
        if (outcome.rfind("NullReferenceException: ", 0) == 0 && outcome.find("colors") == std::string::npos &&
            outcome.find("data") == std::string::npos)
            outcome = "NullReferenceException: "; // the text names the variable, which is the frame's to word
    EXPECT_EQ(outcomes, expected);
    // Of the fixture's textures only the one not destroyed remains: the failed creations left nothing.
    EXPECT_EQ(CountTextures() - before, 1);
}

TEST_F(TextureBindings, LoadImageRecompressesOnlyIntoADXTTexture)
{
    const bool hadDXT = GetGraphicsCaps().hasDXTCompression;
    GetGraphicsCaps().hasDXTCompression = true;
    int dxt5 = kTexFormatDXT5, rgba32 = kTexFormatRGBA32;
    EXPECT_EQ(Call("TextureFixture", "LoadInto", {&dxt5}), "True DXT5 4x2");
    EXPECT_EQ(Call("TextureFixture", "LoadInto", {&rgba32}), "True ARGB32 4x2");
    GetGraphicsCaps().hasDXTCompression = hadDXT;
}

TEST_F(TextureBindings, EncodeToPNGWritesTheTexturesPixelsAsPILReadsThem)
{
    MonoArray* file = reinterpret_cast<MonoArray*>(Invoke("TextureFixture", "EncodeGradient", {}));
    ASSERT_NE(file, nullptr);
    char path[] = "/tmp/encoded-png-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(write(descriptor, GetScriptingArrayStart(file), GetScriptingArraySize(file)),
              ssize_t(GetScriptingArraySize(file)));
    close(descriptor);
    std::string output;
    EXPECT_TRUE(RunReferenceCommand(std::string(TEST_PYTHON " " PNG_PIXELS_SCRIPT " ") + path, output));
    unlink(path);

    Texture2D* texture = Gradient();
    std::vector<ColorRGBA32> pixels(8);
    ASSERT_TRUE(texture->GetPixels32(0, pixels.data()));
    std::ostringstream expected;
    expected << "4 2\n";
    for (size_t i = 0; i < pixels.size(); ++i)
        expected << (i ? " " : "") << int(pixels[i].r) << "," << int(pixels[i].g) << "," << int(pixels[i].b) << ","
                 << int(pixels[i].a);
    expected << "\n";
    EXPECT_EQ(output, expected.str());
}

TEST_F(TextureBindings, PackingLogsEachUnreadableInputAndGivesARectanglePerInput)
{
    LogModeRecorder log;
    EXPECT_EQ(Call("TextureFixture", "Pack"), "3 4x2 0");
    EXPECT_EQ(LogModeRecorder::Count("Texture atlas needs textures to have Readable flag set!"), 1);
}

TEST_F(TextureBindings, DefaultAnisotropicLimitsAreNineAndSixteen)
{
    int forcedMinimum = 2, globalMaximum = 8;
    Invoke("TextureFixture", "SetAnisotropicLimits", {&forcedMinimum, &globalMaximum});
    int minimum = 0, maximum = 0;
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(2, 8));
    forcedMinimum = globalMaximum = -1;
    Invoke("TextureFixture", "SetAnisotropicLimits", {&forcedMinimum, &globalMaximum});
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(9, 16));
}
} // namespace

namespace
{
TEST_F(TextureBindings, CubeFacesOutsideTheSixAndVolumePixels)
{
    const std::string face = "ArgumentException: Invalid cubemap face ";
    const std::string failed = "ZeltaException: Failed to create texture because of invalid parameters.";
    const std::vector<std::string> expected = {
        "1", face + "6", face + "-1", face + "7", face + "6",
        "1", // a level past the smallest still has one pixel
        failed, "1 2", "ArgumentException: Invalid mip level 40", failed};
    EXPECT_EQ(CallStrings("TextureFixture", "CubeAndVolume"), expected);
}
} // namespace
