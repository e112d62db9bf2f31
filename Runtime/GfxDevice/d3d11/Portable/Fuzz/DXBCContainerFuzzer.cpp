// libFuzzer target for DXBC containers read from shader assets: arbitrary bytes parsed into their chunk
// list must never crash or read past their end, and a container that parsing accepts must be safe to walk
// as the fog patchers walk it: every chunk's bytes, every signature element and name, every instruction
// of a program by its length.
//
// Input: one mode byte, then the container. The mode picks the FourCC that FindDXBCChunk looks for.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes a built vertex and pixel shader there.

#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const UInt32 kFourCCs[] = {kDXBCInputSignature, kDXBCOutputSignature, kDXBCProgramSM4,
                           kDXBCProgramSM5,     kDXBCLevel9,          MakeDXBCFourCC('R', 'D', 'E', 'F')};

void WriteSeed(const std::string& folder, const char* name, DXBCBuilder* builder)
{
    size_t size = 0;
    UInt8* container = builder->Finish(size);
    DestroyDXBCBuilder(builder);
    WriteFuzzerSeed(folder, name, 2, container, size);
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
    WriteSeed(folder, "vertex", vertex);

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
    WriteSeed(folder, "pixel", pixel);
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
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzerProcess(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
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
    return 0;
}
