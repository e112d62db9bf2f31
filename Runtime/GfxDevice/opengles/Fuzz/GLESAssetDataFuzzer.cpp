// libFuzzer target for what the OpenGL ES devices read from assets: arbitrary bytes as a GLSL ES program
// text split into its sections and scanned for its attributes, or as ETC1 blocks decoded, must never
// crash, hang or read past their end.
//
// Input: one mode byte, then the bytes. An even mode reads them as a program text; an odd one takes a
// width and a height byte (1 to 256 each) and decodes the rest as ETC1 blocks.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes a program text and ETC1 blocks there.

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLES20ShaderCompile.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Image/ETC1Decompression.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <string>
#include <vector>

namespace
{
// The attribute scan binds what it finds; no GL context is needed for that here.
void IgnoreAttributeBinding(GLuint, GLuint, const GLchar*) {}

void WriteSeeds(const std::string& folder)
{
    const std::string text =
        "varying lowp vec4 v_color;\n"
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec4 _glesColor;\n"
        "attribute vec4 _glesTANGENT;\n"
        "#if defined(FOG)\n"
        "varying float v_fog;\n"
        "#endif\n"
        "void main() { gl_Position = _glesVertex + _glesTANGENT; v_color = _glesColor; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "void main() { gl_FragColor = v_color; }\n"
        "#endif\n";
    WriteFuzzerSeed(folder, "program", 0, text.data(), text.size());
    const UInt8 blocks[2 + 16] = {8,    4,    0xA3, 0x5C, 0x1F, 0x58, 0x5A, 0x3C, 0x96,
                                  0xE1, 0xA5, 0x3A, 0xFC, 0xE3, 0xFF, 0xFF, 0x00, 0x00};
    WriteFuzzerSeed(folder, "etc1", 1, blocks, sizeof(blocks));
}

void ScanProgramText(const uint8_t* data, size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    std::string vertexText, fragmentText;
    SplitGLES20Source(source, vertexText, fragmentText);
    ChannelAssigns channels;
    BindAttributesFromSource(vertexText, channels, 1);
}

void DecodeETC1(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const int width = data[0] + 1, height = data[1] + 1;
    std::vector<UInt8> pixels(size_t(width) * size_t(height) * 4);
    DecodeETC1Image(data + 2, size - 2, width, height, pixels.data());
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteSeeds);
    gGLES.glBindAttribLocation = IgnoreAttributeBinding;
    GetGraphicsCaps().gles.maxVertexAttribs = 16;
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        ScanProgramText(data + 1, size - 1);
    else
        DecodeETC1(data + 1, size - 1);
    return 0;
}

const FuzzTargetRegistration s_Registration("GLESAssetDataFuzzer", InitializeTarget, TestOneInput);
} // namespace
