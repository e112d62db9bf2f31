// libFuzzer target for DXBC containers read from shader assets: arbitrary bytes parsed into their chunk
// list must never crash or read past their end, and a container that parsing accepts must be safe to walk
// as the fog patchers walk it: every chunk's bytes, every signature element and name, every instruction
// of a program by its length. Both fog patchers run over the bytes too, and over what the bytes decode
// to when read as a program text; a container they patch must parse again under its fresh checksum.
//
// Input: one mode byte, then the container (or the text). The mode picks the FourCC that FindDXBCChunk
// looks for (mode % 6), the pixel patch's fog mode (1 + mode / 6 % 3) and, by its top bit, whether the
// text is decoded as on a feature-level-9.x device.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes a built vertex and pixel shader there,
// as containers and as program texts.

#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"
#include "Runtime/GfxDevice/d3d11/Portable/FogPatchD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/ShaderTextD3D11.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const UInt32 kFourCCs[] = {kDXBCInputSignature, kDXBCOutputSignature, kDXBCProgramSM4,
                           kDXBCProgramSM5,     kDXBCLevel9,          MakeDXBCFourCC('R', 'D', 'E', 'F')};

// The container, and its program text under the profile (letters, a line break after every 64).
void WriteSeed(const std::string& folder, const char* name, const char* profile, DXBCBuilder* builder)
{
    size_t size = 0;
    UInt8* container = builder->Finish(size);
    DestroyDXBCBuilder(builder);
    WriteFuzzerSeed(folder, name, 2, container, size);
    std::string text = std::string(profile) + "\n";
    for (size_t i = 0; i < size; ++i)
    {
        text += char('a' + (container[i] >> 4));
        text += char('a' + (container[i] & 15));
        if (i % 32 == 31)
            text += '\n';
    }
    WriteFuzzerSeed(folder, (std::string(name) + "-text").c_str(), 8, text.data(), text.size());
    std::free(container);
}

void WriteSeeds(const std::string& folder)
{
    DXBCBuilder* vertex = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    vertex->DeclareConstantBuffer(0, 63);
    vertex->DeclareInput("POSITION", 0, 0, 4);
    vertex->DeclareInput("TEXCOORD", 0, 1, 2);
    vertex->DeclareOutput("TEXCOORD", 0, 0, 2);
    vertex->DeclareOutput("SV_POSITION", 0, 1, 4);
    DXBCCodeEmitter& code = vertex->GetCodeEmitter();
    code.EmitOp(kDXBCOpMul, false);
    code.EmitDst('r', 0, 15);
    code.EmitSrc('v', 0, kDXBCSwizzleXYZW, true);
    code.EmitSrc('c', 2, kDXBCSwizzleXYZW, false);
    code.EmitOp(kDXBCOpMov, false);
    code.EmitDst('o', 1, 15);
    code.EmitSrc('r', 0, kDXBCSwizzleXYZW, false);
    code.EmitOp(kDXBCOpMov, false);
    code.EmitDst('o', 0, 3);
    code.EmitSrc('v', 1, kDXBCSwizzleXYZW, false);
    code.EmitOp(kDXBCOpRet, false);
    vertex->EmitOp9(kLevel9EndToken, false);
    WriteSeed(folder, "vertex", "vs_4_0", vertex);

    DXBCBuilder* pixel = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
    pixel->DeclareTexture(0, kDXBCTexture2D);
    pixel->DeclareInput("TEXCOORD", 0, 0, 2);
    pixel->DeclareOutput("SV_Target", 0, 0, 4);
    DXBCCodeEmitter& pixelCode = pixel->GetCodeEmitter();
    pixelCode.EmitOp(kDXBCOpSample, false);
    pixelCode.EmitDst('o', 0, 15);
    pixelCode.EmitSrc('v', 0, 0x04, false);
    pixelCode.EmitSrc('t', 0, kDXBCSwizzleXYZW, false);
    pixelCode.EmitDst('s', 0, 0);
    pixelCode.EmitOp(kDXBCOpRet, false);
    pixel->EmitOp9(kLevel9EndToken, false);
    WriteSeed(folder, "pixel", "ps_4_0", pixel);
}

// Reads what parsing vouched for; a read past the buffer is the sanitizer's to report.
UInt32 WalkChunk(const UInt8* chunk)
{
    const UInt8* data = GetDXBCChunkData(chunk);
    const UInt32 size = GetDXBCChunkDataSize(chunk);
    UInt32 sum = 0;
    for (UInt32 i = 0; i < size; ++i)
        sum += data[i];
    const UInt32 fourCC = GetDXBCChunkFourCC(chunk);
    if (fourCC == kDXBCInputSignature || fourCC == kDXBCOutputSignature)
    {
        const UInt32 count = ReadDXBCWord(data), table = ReadDXBCWord(data + 4);
        for (UInt32 i = 0; i < count; ++i)
        {
            const UInt8* element = data + table + kDXBCSignatureElementSize * i;
            sum += UInt32(std::strlen(reinterpret_cast<const char*>(data + ReadDXBCWord(element))));
            sum += ReadDXBCWord(element + 16) + element[20] + element[21];
        }
    }
    else if (fourCC == kDXBCProgramSM4 || fourCC == kDXBCProgramSM5)
    {
        const UInt32 length = ReadDXBCWord(data + 4);
        for (UInt32 position = 2; position < length;)
        {
            const UInt32 opcode = ReadDXBCWord(data + 4 * position);
            const UInt32 step =
                (opcode & 0x7FF) == 53 ? ReadDXBCWord(data + 4 * (position + 1)) : (opcode >> 24) & 0x7F;
            sum += ReadDXBCWord(data + 4 * (position + step - 1));
            position += step;
        }
    }
    return sum;
}

// A patched container is whole: it parses, and its checksum covers it.
void CheckPatched(const dynamic_array<UInt8>& patched)
{
    DXBCChunkList* list = ParseDXBCContainer(patched.data(), patched.size());
    if (list == nullptr)
        std::abort();
    FreeDXBCChunkList(list);
    UInt8 digest[16];
    ComputeDXBCChecksum(patched.data() + kDXBCChecksummedFrom, patched.size() - kDXBCChecksummedFrom, digest);
    if (std::memcmp(digest, patched.data() + kDXBCChecksumOffset, 16) != 0)
        std::abort();
}

// Both patchers over copies of the container; a failed patch leaves its copy as it was.
void PatchBoth(const UInt8* container, size_t size, int fogMode)
{
    if (size == 0)
        return;
    dynamic_array<UInt8> vertex, pixel;
    vertex.assign(container, container + size);
    pixel.assign(container, container + size);
    if (PatchVertexProgramFog(vertex))
        CheckPatched(vertex);
    else if (vertex.size() != size || std::memcmp(vertex.data(), container, size) != 0)
        std::abort();
    if (PatchPixelProgramFog(pixel, fogMode))
        CheckPatched(pixel);
    else if (pixel.size() != size || std::memcmp(pixel.data(), container, size) != 0)
        std::abort();
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteSeeds);
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const UInt8* container = data + 1;
    const size_t containerSize = size - 1;
    volatile UInt32 sink = 0;
    if (DXBCChunkList* list = ParseDXBCContainer(container, containerSize))
    {
        for (const UInt8* chunk : list->chunks)
            sink = sink + WalkChunk(chunk);
        FreeDXBCChunkList(list);
    }
    if (const UInt8* chunk = FindDXBCChunk(container, containerSize, kFourCCs[data[0] % 6]))
        sink = sink + WalkChunk(chunk);

    const int fogMode = 1 + data[0] / 6 % 3;
    PatchBoth(container, containerSize, fogMode);
    dynamic_array<UInt8> decoded;
    DecodeShaderText(reinterpret_cast<const char*>(container), containerSize, (data[0] & 0x80) != 0, decoded);
    PatchBoth(decoded.data(), decoded.size(), fogMode);
    return 0;
}

const FuzzTargetRegistration s_Registration("DXBCContainerFuzzer", InitializeTarget, TestOneInput);
} // namespace
