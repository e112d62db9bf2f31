#include "Runtime/GfxDevice/d3d11/Portable/FogPatchD3D11.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <initializer_list>

// Sections: signature chunks · program tokens (walking, declarations, operands) · the two program
// patches · the container patch · fog variants.

// Named as well as anonymous: the folder is built as one unit, whose other files have names of their own.
namespace
{
namespace FogPatch
{
// ---------------------------------------------------------------------------------------------------
// Signature chunks
// ---------------------------------------------------------------------------------------------------

constexpr UInt32 kSignatureTableOffset = 8;
constexpr UInt32 kFloatComponents = 3;

// The signature with one more element, "FOG" in register 14's x, in out (header included). Fails for a
// register above 13 and for a layout the copy cannot keep: a table not right after the header, or a
// name inside the table (its offset would no longer point at it).
bool AddFogToSignature(const UInt8* chunk, dynamic_array<UInt8>& out)
{
    const UInt32 fourCC = GetDXBCChunkFourCC(chunk);
    const UInt8* data = GetDXBCChunkData(chunk);
    const UInt32 dataSize = GetDXBCChunkDataSize(chunk);
    const UInt32 count = ReadDXBCWord(data);
    if (ReadDXBCWord(data + 4) != kSignatureTableOffset)
        return false;
    const UInt32 namesStart = kSignatureTableOffset + count * kDXBCSignatureElementSize;
    for (UInt32 i = 0; i < count; ++i)
    {
        const UInt8* element = data + kSignatureTableOffset + i * kDXBCSignatureElementSize;
        if (ReadDXBCWord(element) < namesStart || ReadDXBCWord(element + 16) > 13)
            return false;
    }

    const size_t allocation = (size_t(dataSize) + 39) & ~size_t(3);
    out.resize_uninitialized(allocation);
    UInt8* bytes = out.data();
    std::memset(bytes, 0xAB, allocation);
    WriteDXBCWord(bytes, fourCC);
    WriteDXBCWord(bytes + 4, UInt32(allocation - kDXBCChunkHeaderSize));
    UInt8* newData = bytes + kDXBCChunkHeaderSize;
    WriteDXBCWord(newData, count + 1);
    WriteDXBCWord(newData + 4, kSignatureTableOffset);

    for (UInt32 i = 0; i < count; ++i)
    {
        const UInt32 at = kSignatureTableOffset + i * kDXBCSignatureElementSize;
        std::memcpy(newData + at, data + at, kDXBCSignatureElementSize);
        WriteDXBCWord(newData + at, ReadDXBCWord(data + at) + UInt32(kDXBCSignatureElementSize));
    }
    UInt8* fog = newData + namesStart;
    WriteDXBCWord(fog, dataSize + UInt32(kDXBCSignatureElementSize));
    WriteDXBCWord(fog + 4, 0); // semantic index
    WriteDXBCWord(fog + 8, 0); // system value
    WriteDXBCWord(fog + 12, kFloatComponents);
    WriteDXBCWord(fog + 16, kFogPatchRegister);
    fog[20] = 0x1;
    fog[21] = fourCC == kDXBCInputSignature ? 0x1 : 0xE;
    fog[22] = 0;
    fog[23] = 0;

    std::memcpy(fog + kDXBCSignatureElementSize, data + namesStart, dataSize - namesStart);
    std::memcpy(newData + dataSize + kDXBCSignatureElementSize, "FOG", 4);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Program tokens: the tokens after the version and length, whose instruction lengths parsing vouched
// for; every step is still checked, so that the walk can never leave the array.
// ---------------------------------------------------------------------------------------------------

enum ProgramOpcode
{
    kOpCustomData = 53,
    kOpRet = 62,
    kOpDclConstantBuffer = 89,
    kOpDclInputPS = 98,
    kOpDclOutput = 101,
    kOpDclOutputSIV = 103,
    kOpDclTemps = 104,
};

enum OperandType
{
    kOperandTemp = 0,
    kOperandOutput = 2,
    kOperandImmediate32 = 4,
    kOperandImmediate64 = 5,
};

constexpr UInt32 kSystemValuePosition = 1;
constexpr int kMaxRelativeDepth = 4;

UInt32 OpcodeOf(UInt32 token)
{
    return token & 0x7FF;
}

// The length of the instruction at index, or 0 when it is malformed or runs past the array.
size_t InstructionLength(const dynamic_array<UInt32>& tokens, size_t index)
{
    size_t length = (tokens[index] >> 24) & 0x7F;
    if (OpcodeOf(tokens[index]) == kOpCustomData)
        length = index + 1 < tokens.size() ? tokens[index + 1] : 0;
    return length <= tokens.size() - index ? length : 0;
}

// Immediate constant buffers and other data blocks among the declarations are passed over with them.
bool IsDeclaration(UInt32 opcode)
{
    return (opcode >= 88 && opcode <= 106) || (opcode >= 143 && opcode <= 162) || opcode == 206 ||
           opcode == kOpCustomData;
}

struct ProgramTokens
{
    dynamic_array<UInt32> tokens{kMemGfxDevice};
    size_t declarationsEnd = 0; // index of the first instruction that is not a declaration
};

// False when an instruction is malformed.
bool FindDeclarationsEnd(ProgramTokens& program)
{
    size_t index = 0;
    while (index < program.tokens.size() && IsDeclaration(OpcodeOf(program.tokens[index])))
    {
        const size_t length = InstructionLength(program.tokens, index);
        if (length == 0)
            return false;
        index += length;
    }
    program.declarationsEnd = index;
    return true;
}

// Calls visit(index, length) for each declaration; stops early when it returns true.
template <typename Visit> bool AnyDeclaration(const ProgramTokens& program, Visit visit)
{
    for (size_t index = 0; index < program.declarationsEnd;)
    {
        const size_t length = InstructionLength(program.tokens, index);
        if (visit(index, length))
            return true;
        index += length;
    }
    return false;
}

void InsertDeclaration(ProgramTokens& program, std::initializer_list<UInt32> declaration)
{
    size_t at = program.declarationsEnd;
    for (UInt32 token : declaration)
        program.tokens.insert(program.tokens.begin() + at++, token);
    program.declarationsEnd = at;
}

// Raises dcl_temps by count and returns the first new register; inserts dcl_temps when there is none.
int AddTemporaries(ProgramTokens& program, int count)
{
    int first = 0;
    const bool found = AnyDeclaration(program,
                                      [&](size_t index, size_t length)
                                      {
                                          if (OpcodeOf(program.tokens[index]) != kOpDclTemps || length != 2)
                                              return false;
                                          first = int(program.tokens[index + 1]);
                                          program.tokens[index + 1] += UInt32(count);
                                          return true;
                                      });
    if (!found)
        InsertDeclaration(program, {0x02000068, UInt32(count)});
    return first;
}

// Steps over the operand at index (inside an instruction ending at end), turning it into temporary
// `temporary` when it is output `output` with a one-dimensional 32-bit immediate index (with or without
// a relative part). Returns the index after the operand, or 0 when the operand cannot be walked: an
// index form that does not exist, nesting deeper than any program has, or tokens past the instruction.
size_t RemapOperand(dynamic_array<UInt32>& tokens, size_t index, size_t end, UInt32 output, UInt32 temporary,
                    int depth)
{
    if (index >= end || depth > kMaxRelativeDepth)
        return 0;
    const size_t operandIndex = index;
    const UInt32 operand = tokens[index++];
    for (bool extended = (operand & 0x80000000) != 0; extended; ++index)
    {
        if (index >= end)
            return 0;
        extended = (tokens[index] & 0x80000000) != 0;
    }
    const UInt32 type = (operand >> 12) & 0xFF;
    const UInt32 componentCode = operand & 3;
    const size_t components = componentCode == 1 ? 1 : componentCode == 2 ? 4 : 0;
    if (type == kOperandImmediate32)
        index += components;
    else if (type == kOperandImmediate64)
        index += 2 * components;

    const UInt32 dimensions = (operand >> 20) & 3;
    for (UInt32 d = 0; d < dimensions && index != 0; ++d)
    {
        const UInt32 representation = (operand >> (22 + 3 * d)) & 7;
        switch (representation)
        {
        case 0: // 32-bit immediate
        case 3: // 32-bit immediate plus a relative operand
            if (index >= end)
                return 0;
            if (dimensions == 1 && type == kOperandOutput && tokens[index] == output)
            {
                tokens[operandIndex] = (operand & ~(0xFFu << 12)) | (kOperandTemp << 12);
                tokens[index] = temporary;
            }
            ++index;
            break;
        case 1: // 64-bit immediate
        case 4: // 64-bit immediate plus a relative operand
            index += 2;
            break;
        case 2: // relative operand only
            break;
        default:
            return 0;
        }
        if (representation >= 2 && representation <= 4)
            index = RemapOperand(tokens, index, end, output, temporary, depth + 1);
    }
    return index != 0 && index <= end ? index : 0;
}

// Every instruction after the declarations: references to output register `output` become temporary
// `temporary`. Declarations and data blocks among the instructions are passed over whole; an
// instruction whose operands cannot be walked is left from that operand on.
bool RemapOutput(ProgramTokens& program, UInt32 output, UInt32 temporary)
{
    dynamic_array<UInt32>& tokens = program.tokens;
    for (size_t index = program.declarationsEnd; index < tokens.size();)
    {
        const size_t length = InstructionLength(tokens, index);
        if (length == 0)
            return false;
        const size_t end = index + length;
        if (!IsDeclaration(OpcodeOf(tokens[index])))
        {
            size_t operand = index + 1;
            for (bool extended = (tokens[index] & 0x80000000) != 0; extended && operand < end; ++operand)
                extended = (tokens[operand] & 0x80000000) != 0;
            while (operand != 0 && operand < end)
                operand = RemapOperand(tokens, operand, end, output, temporary, 0);
        }
        index = end;
    }
    return true;
}

// Removes the program's closing ret (when its last instruction is one), so that code can follow.
void RemoveTrailingRet(ProgramTokens& program)
{
    size_t last = program.tokens.size();
    for (size_t index = program.declarationsEnd; index < program.tokens.size();)
    {
        last = index;
        const size_t length = InstructionLength(program.tokens, index);
        if (length == 0) // never after ReadProgram's walk; a guard against looping forever all the same
            return;
        index += length;
    }
    if (last + 1 == program.tokens.size() && program.tokens[last] == (0x01000000u | kOpRet))
        program.tokens.pop_back();
}

// The program chunk's tokens after its version and length; false when an instruction is malformed.
bool ReadProgram(const UInt8* chunk, ProgramTokens& program)
{
    const UInt8* data = GetDXBCChunkData(chunk);
    const UInt32 length = ReadDXBCWord(data + 4);
    program.tokens.resize_uninitialized(length - 2);
    if (length > 2) // the container may lie at any alignment, so the tokens are copied as bytes
        std::memcpy(program.tokens.data(), data + 8, 4 * size_t(length - 2));
    if (!FindDeclarationsEnd(program))
        return false;
    // A whole walk up front, so that no later step meets a malformed instruction.
    for (size_t index = program.declarationsEnd; index < program.tokens.size();)
    {
        const size_t step = InstructionLength(program.tokens, index);
        if (step == 0)
            return false;
        index += step;
    }
    return true;
}

// A program chunk of the same FourCC and version holding the tokens.
void WriteProgram(const UInt8* oldChunk, const ProgramTokens& program, dynamic_array<UInt8>& out)
{
    const size_t count = program.tokens.size();
    out.resize_uninitialized(kDXBCChunkHeaderSize + 8 + 4 * count);
    WriteDXBCWord(out.data(), GetDXBCChunkFourCC(oldChunk));
    WriteDXBCWord(out.data() + 4, UInt32(8 + 4 * count));
    WriteDXBCWord(out.data() + 8, ReadDXBCWord(GetDXBCChunkData(oldChunk)));
    WriteDXBCWord(out.data() + 12, UInt32(count + 2));
    std::memcpy(out.data() + 16, program.tokens.data(), 4 * count);
}

// ---------------------------------------------------------------------------------------------------
// The two program patches
// ---------------------------------------------------------------------------------------------------

constexpr int kSwizzleXXXX = 0x00, kSwizzleYYYY = 0x55, kSwizzleZZZZ = 0xAA, kSwizzleWWWW = 0xFF;
constexpr int kMaskX = 0x1, kMaskXYZ = 0x7, kMaskXYZW = 0xF;

int FogConstant(int element)
{
    return kFogPatchConstantBufferSlot << 16 | element;
}

// The fog coordinate is the clip-space depth of the position, written to o14.x.
bool PatchVertexProgramChunk(const UInt8* chunk, dynamic_array<UInt8>& out)
{
    ProgramTokens program;
    if (!ReadProgram(chunk, program))
        return false;
    UInt32 position = 0;
    const bool hasPosition =
        AnyDeclaration(program,
                       [&](size_t index, size_t length)
                       {
                           if (OpcodeOf(program.tokens[index]) != kOpDclOutputSIV || length != 4 ||
                               program.tokens[index + 3] != kSystemValuePosition)
                               return false;
                           position = program.tokens[index + 2];
                           return true;
                       });
    if (!hasPosition)
        return false;

    InsertDeclaration(program, {0x03000065, 0x00102011, UInt32(kFogPatchRegister)});
    const int temporary = AddTemporaries(program, 1);
    if (!RemapOutput(program, position, UInt32(temporary)))
        return false;
    RemoveTrailingRet(program);

    DXBCCodeEmitter* code = CreateDXBCCodeEmitter(program.tokens);
    code->EmitOp(kDXBCOpMov, false);
    code->EmitDst('o', int(position), kMaskXYZW);
    code->EmitSrc('r', temporary, kDXBCSwizzleXYZW, false);
    code->EmitOp(kDXBCOpMov, false);
    code->EmitDst('o', kFogPatchRegister, kMaskX);
    code->EmitSrc('r', temporary, kSwizzleZZZZ, false);
    code->EmitOp(kDXBCOpRet, false);
    DestroyDXBCCodeEmitter(code);
    WriteProgram(chunk, program, out);
    return true;
}

// factor into rf.x from the fog coordinate v14.x and the parameters in cb11[1].
void EmitFogFactor(DXBCCodeEmitter& code, int fogMode, int f)
{
    if (fogMode == kFogLinear)
    {
        code.EmitOp(kDXBCOpMad, true);
        code.EmitDst('r', f, kMaskX);
        code.EmitSrc('v', kFogPatchRegister, kSwizzleXXXX, false);
        code.EmitSrc('c', FogConstant(1), kSwizzleZZZZ, false);
        code.EmitSrc('c', FogConstant(1), kSwizzleWWWW, false);
        return;
    }
    code.EmitOp(kDXBCOpMul, false);
    code.EmitDst('r', f, kMaskX);
    code.EmitSrc('c', FogConstant(1), fogMode == kFogExp ? kSwizzleYYYY : kSwizzleXXXX, false);
    code.EmitSrc('v', kFogPatchRegister, kSwizzleXXXX, false);
    if (fogMode == kFogExp2)
    {
        code.EmitOp(kDXBCOpMul, false);
        code.EmitDst('r', f, kMaskX);
        code.EmitSrc('r', f, kSwizzleXXXX, false);
        code.EmitSrc('r', f, kSwizzleXXXX, false);
    }
    code.EmitOp(kDXBCOpExp, true);
    code.EmitDst('r', f, kMaskX);
    code.EmitSrc('r', f, kSwizzleXXXX, true);
}

// colour = fog colour + (colour - fog colour) * factor; alpha is left alone.
bool PatchPixelProgramChunk(const UInt8* chunk, int fogMode, dynamic_array<UInt8>& out)
{
    ProgramTokens program;
    if (!ReadProgram(chunk, program))
        return false;
    UInt32 colour = 0;
    const bool hasColour =
        AnyDeclaration(program,
                       [&](size_t index, size_t length)
                       {
                           if (OpcodeOf(program.tokens[index]) != kOpDclOutput || length != 3)
                               return false;
                           colour = program.tokens[index + 2];
                           return true;
                       });
    const bool usesSlot11 =
        AnyDeclaration(program,
                       [&](size_t index, size_t length)
                       {
                           return OpcodeOf(program.tokens[index]) == kOpDclConstantBuffer && length == 4 &&
                                  program.tokens[index + 2] == UInt32(kFogPatchConstantBufferSlot);
                       });
    if (!hasColour || usesSlot11)
        return false;

    InsertDeclaration(program, {0x03001062, 0x00101011, UInt32(kFogPatchRegister)});
    InsertDeclaration(program, {0x04000059, 0x00208002, UInt32(kFogPatchConstantBufferSlot), 2});
    const int c = AddTemporaries(program, 2);
    const int f = c + 1;
    if (!RemapOutput(program, colour, UInt32(c)))
        return false;
    RemoveTrailingRet(program);

    DXBCCodeEmitter* code = CreateDXBCCodeEmitter(program.tokens);
    EmitFogFactor(*code, fogMode, f);
    code->EmitOp(kDXBCOpAdd, false);
    code->EmitDst('r', c, kMaskXYZ);
    code->EmitSrc('r', c, kDXBCSwizzleXYZW, false);
    code->EmitSrc('c', FogConstant(0), kDXBCSwizzleXYZW, true);
    code->EmitOp(kDXBCOpMad, false);
    code->EmitDst('r', c, kMaskXYZ);
    code->EmitSrc('r', c, kDXBCSwizzleXYZW, false);
    code->EmitSrc('r', f, kSwizzleXXXX, false);
    code->EmitSrc('c', FogConstant(0), kDXBCSwizzleXYZW, false);
    code->EmitOp(kDXBCOpMov, false);
    code->EmitDst('o', int(colour), kMaskXYZW);
    code->EmitSrc('r', c, kDXBCSwizzleXYZW, false);
    code->EmitOp(kDXBCOpRet, false);
    DestroyDXBCCodeEmitter(code);
    WriteProgram(chunk, program, out);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The container patch
// ---------------------------------------------------------------------------------------------------

// Patches the signature on the fog's side (the outputs of a vertex program, the inputs of a pixel one)
// and the program, and rebuilds the container into bytecode.
bool PatchContainer(dynamic_array<UInt8>& bytecode, bool vertex, int fogMode)
{
    DXBCChunkList* list = ParseDXBCContainer(bytecode.data(), bytecode.size());
    if (list == nullptr)
        return false;
    int inputs = -1, outputs = -1, program = -1;
    bool aligned = true; // the rebuilt container lays its chunks end to end, each word-aligned
    for (size_t i = 0; i < list->chunks.size(); ++i)
    {
        aligned = aligned && GetDXBCChunkDataSize(list->chunks[i]) % 4 == 0;
        const UInt32 fourCC = GetDXBCChunkFourCC(list->chunks[i]);
        if (fourCC == kDXBCInputSignature)
            inputs = int(i);
        else if (fourCC == kDXBCOutputSignature)
            outputs = int(i);
        else if (fourCC == kDXBCProgramSM4 || fourCC == kDXBCProgramSM5)
            program = int(i);
    }

    const int signature = vertex ? outputs : inputs;
    dynamic_array<UInt8> newSignature(kMemGfxDevice), newProgram(kMemGfxDevice), rebuilt(kMemGfxDevice);
    bool patched = aligned && inputs >= 0 && outputs >= 0 && program >= 0 &&
                   AddFogToSignature(list->chunks[signature], newSignature) &&
                   (vertex ? PatchVertexProgramChunk(list->chunks[program], newProgram)
                           : PatchPixelProgramChunk(list->chunks[program], fogMode, newProgram));
    if (patched)
    {
        dynamic_array<const UInt8*> chunks(list->chunks);
        chunks[signature] = newSignature.data();
        chunks[program] = newProgram.data();
        BuildDXBCContainer(chunks.data(), int(chunks.size()), rebuilt);
        bytecode.swap(rebuilt);
    }
    FreeDXBCChunkList(list);
    return patched;
}
} // namespace FogPatch
} // namespace

bool PatchVertexProgramFog(dynamic_array<UInt8>& bytecode)
{
    return FogPatch::PatchContainer(bytecode, true, 0);
}

bool PatchPixelProgramFog(dynamic_array<UInt8>& bytecode, int fogMode)
{
    if (fogMode < kFogLinear || fogMode > kFogExp2)
        return false;
    return FogPatch::PatchContainer(bytecode, false, fogMode);
}

// ---------------------------------------------------------------------------------------------------
// Fog variants
// ---------------------------------------------------------------------------------------------------

bool MakeFogVariantBytecode(ShaderType stage, int programLevel, const dynamic_array<UInt8>& bytecode,
                            int fogMode, dynamic_array<UInt8>& outPatched)
{
    const char* stageName = stage == kShaderVertex     ? "vertex"
                            : stage == kShaderDomain   ? "domain"
                            : stage == kShaderFragment ? "pixel"
                                                       : nullptr;
    outPatched.clear();
    if (stageName == nullptr || programLevel <= 3 || fogMode < kFogLinear || fogMode > kFogExp2)
        return false;
    outPatched = bytecode;
    const bool patched = stage == kShaderFragment ? PatchPixelProgramFog(outPatched, fogMode)
                                                  : PatchVertexProgramFog(outPatched);
    if (!patched)
    {
        ConsolePrintf("DX11: failed to patch %s shader for fog mode %d\n", stageName, fogMode);
        outPatched.clear();
    }
    return patched;
}
