// Fog patches of compiled programs: the signatures, declarations and code they add, containers that
// cannot be patched (left as they were), and patched containers checked by vkd3d-compiler.
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"
#include "Runtime/GfxDevice/d3d11/Portable/FogPatchD3D11.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace FogPatchTestHelpers
{
// Two bits pick the source of each component, lowest pair first: 0xAA is 10 10 10 10 in binary, so
// all four read z.
constexpr int kZZZZ = 0xAA;

// Takes over the builder: it is destroyed here, so neither it nor its code emitter may be used
// after this call. The built container comes from malloc, so it is copied into an array that frees
// itself and then released with std::free.
dynamic_array<UInt8> Finish(DXBCBuilder* builder)
{
    builder->EmitOp9(kLevel9EndToken, false);
    size_t size = 0;
    UInt8* container = builder->Finish(size);
    dynamic_array<UInt8> bytes;
    bytes.assign(container, container + size);
    std::free(container);
    DestroyDXBCBuilder(builder);
    return bytes;
}

// The tests fill these fields by position, as in {true, "TEXCOORD"}, so their order is part of the
// interface.
struct VertexOptions
{
    bool temporaries = true; // compute the position in r0 (dcl_temps 1) or copy it straight
    // Any other name, such as TEXCOORD, gives a program without a position output, which the
    // vertex patch must refuse.
    const char* positionName = "SV_POSITION";
};

// Colour in o0, position in o1 (a temporary's copy, or the input directly).
dynamic_array<UInt8> BuildVertexShader(VertexOptions options = {})
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    // Four registers although this code reads c0 at most: OperandWalkChangesOnlyThePositionOutput
    // splices in code that reads c1.
    builder->DeclareConstantBuffer(0, 4);
    builder->DeclareInput("POSITION", 0, 0, 4);
    builder->DeclareInput("COLOR", 0, 1, 4);
    builder->DeclareOutput("COLOR", 0, 0, 4);
    builder->DeclareOutput(options.positionName, 0, 1, 4);
    DXBCCodeEmitter& code = builder->GetCodeEmitter();
    if (options.temporaries)
    {
        // mul r0, v0, c0. This makes r0 a live temporary, so the patch has to take r1 for the
        // position instead of r0.
        code.EmitOp(kDXBCOpMul, false);
        code.EmitDst('r', 0, 15);
        code.EmitSrc('v', 0, kDXBCSwizzleXYZW, false);
        code.EmitSrc('c', 0, kDXBCSwizzleXYZW, false);
    }
    code.EmitOp(kDXBCOpMov, false);
    code.EmitDst('o', 1, 15);
    code.EmitSrc(options.temporaries ? 'r' : 'v', 0, kDXBCSwizzleXYZW, false);
    code.EmitOp(kDXBCOpMov, false);
    code.EmitDst('o', 0, 15);
    code.EmitSrc('v', 1, kDXBCSwizzleXYZW, false);
    code.EmitOp(kDXBCOpRet, false);
    return Finish(builder);
}

// Filled by position like VertexOptions: {true, 11} moves the constant buffer, {true, 0, 14} the
// texture coordinate.
struct PixelOptions
{
    bool temporaries = true; // sample into r0 and modulate, or copy the colour straight
    // 11 is the slot the fog patch wants for its own constants, so a shader built with it cannot
    // be patched.
    int constantBufferSlot = 0;
    // 14 collides with the register the patch gives to the fog input.
    int inputRegister = 1; // of the texture coordinate
};

// Modulated texture in o0, or the colour from v0 passed straight through. The constant buffer,
// texture and texture coordinate are declared either way, so both forms have the same signatures
// and differ in their code and temporaries.
dynamic_array<UInt8> BuildPixelShader(PixelOptions options = {})
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
    builder->DeclareConstantBuffer(options.constantBufferSlot, 1);
    builder->DeclareTexture(0, kDXBCTexture2D);
    builder->DeclareInput("COLOR", 0, 0, 4);
    builder->DeclareInput("TEXCOORD", 0, options.inputRegister, 2);
    builder->DeclareOutput("SV_Target", 0, 0, 4);
    DXBCCodeEmitter& code = builder->GetCodeEmitter();
    if (options.temporaries)
    {
        code.EmitOp(kDXBCOpSample, false);
        code.EmitDst('r', 0, 15);
        // Swizzle 0x04 is 00 00 01 00 in binary: x, y, x, x, the two coordinates a 2D sample
        // needs.
        code.EmitSrc('v', options.inputRegister, 0x04, false);
        code.EmitSrc('t', 0, kDXBCSwizzleXYZW, false);
        // The sampler is the last source of the sample instruction. It has no components to
        // swizzle, so it is written with EmitDst and an empty mask.
        code.EmitDst('s', 0, 0);
        code.EmitOp(kDXBCOpMul, false);
        code.EmitDst('o', 0, 15);
        code.EmitSrc('r', 0, kDXBCSwizzleXYZW, false);
        // A constant operand packs the buffer slot in the upper 16 bits and the register in the
        // lower: slot 11, register 0 is 0xB0000.
        code.EmitSrc('c', options.constantBufferSlot << 16, kDXBCSwizzleXYZW, false);
    }
    else
    {
        code.EmitOp(kDXBCOpMov, false);
        code.EmitDst('o', 0, 15);
        code.EmitSrc('v', 0, kDXBCSwizzleXYZW, false);
    }
    code.EmitOp(kDXBCOpRet, false);
    return Finish(builder);
}

// A std::vector copy can be compared and printed by gtest and stays as a snapshot when the
// container is later patched in place.
std::vector<UInt8> Bytes(const dynamic_array<UInt8>& bytes)
{
    return std::vector<UInt8>(bytes.begin(), bytes.end());
}

// A signature chunk's elements by name.
struct SignatureElement
{
    std::string name;
    // The system value is 1 for a position.
    UInt32 systemValue, reg;
    // The second mask changes meaning with the signature: for inputs it marks the components that
    // are read, for outputs those that are not written.
    UInt8 mask, readWriteMask;
};

// Reads the element count from the first word of the chunk data and the table's offset from the
// second. Name offsets also count from the start of the chunk data. The semantic index and
// component type are skipped.
std::vector<SignatureElement> Signature(const dynamic_array<UInt8>& container, UInt32 fourCC)
{
    const UInt8* chunk = FindDXBCChunk(container.data(), container.size(), fourCC);
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be used
    // in a function that returns one. The null check below then does the early exit.
    EXPECT_NE(chunk, nullptr);
    std::vector<SignatureElement> elements;
    if (chunk == nullptr)
        return elements;
    const UInt8* data = GetDXBCChunkData(chunk);
    for (UInt32 i = 0; i < ReadDXBCWord(data); ++i)
    {
        // Elements are 24 bytes long: with the table at offset 8, element 1 starts at 8 + 24 = 32.
        const UInt8* element = data + ReadDXBCWord(data + 4) + 24 * i;
        elements.push_back({reinterpret_cast<const char*>(data + ReadDXBCWord(element)),
                            ReadDXBCWord(element + 8), ReadDXBCWord(element + 16), element[20], element[21]});
    }
    return elements;
}

// The program's tokens after its version and length.
std::vector<UInt32> Program(const dynamic_array<UInt8>& container)
{
    const UInt8* chunk = FindDXBCChunk(container.data(), container.size(), kDXBCProgramSM4);
    EXPECT_NE(chunk, nullptr);
    if (chunk == nullptr)
        return {};
    const UInt8* data = GetDXBCChunkData(chunk);
    // The length word counts tokens and includes itself and the version word, so four times it
    // must equal the chunk's data size.
    EXPECT_EQ(GetDXBCChunkDataSize(chunk), 4 * ReadDXBCWord(data + 4));
    // The two header words are left out: a stated length of 40 gives 38 tokens, copied from byte 8
    // on.
    std::vector<UInt32> tokens(ReadDXBCWord(data + 4) - 2);
    std::memcpy(tokens.data(), data + 8, 4 * tokens.size());
    return tokens;
}

// Finds the run as consecutive tokens at any position, without regard to where instructions begin.
bool Contains(const std::vector<UInt32>& tokens, const std::vector<UInt32>& run)
{
    return std::search(tokens.begin(), tokens.end(), run.begin(), run.end()) != tokens.end();
}

// The size is tested first: with a tail longer than the program, the start of the comparison would
// lie before the first token.
bool EndsWith(const std::vector<UInt32>& tokens, const std::vector<UInt32>& tail)
{
    return tokens.size() >= tail.size() && std::equal(tail.begin(), tail.end(), tokens.end() - tail.size());
}

// The count of the program's dcl_temps, 0 when it has none; fails the test on a second one.
UInt32 TemporaryCount(const std::vector<UInt32>& tokens)
{
    UInt32 count = 0;
    int found = 0;
    // Walks whole instructions, so an operand or constant that happens to equal an opcode is not
    // counted. The low 11 bits hold the opcode and bits 24 to 30 the length in tokens. Opcode 53,
    // custom data, keeps its length in the next token instead: {0x00001835, 6, ...} is stepped
    // over as six tokens.
    for (size_t i = 0; i < tokens.size();
         i += (tokens[i] & 0x7FF) == 53 ? tokens[i + 1] : (tokens[i] >> 24) & 0x7F)
    {
        // Opcode 104 is dcl_temps, with the number of temporaries in the token after it.
        if ((tokens[i] & 0x7FF) == 104)
        {
            count = tokens[i + 1];
            ++found;
        }
        // An ordinary instruction of length 0 would keep the walk on the same token forever.
        if (((tokens[i] >> 24) & 0x7F) == 0 && (tokens[i] & 0x7FF) != 53)
            break;
    }
    EXPECT_LE(found, 1);
    return count;
}

// The container starts with four bytes of magic and the 16 byte digest. The digest covers all that
// follows, from byte 20, so it does not include itself.
bool ChecksumHolds(const dynamic_array<UInt8>& container)
{
    UInt8 digest[16];
    ComputeDXBCChecksum(container.data() + 20, container.size() - 20, digest);
    return std::memcmp(digest, container.data() + 4, 16) == 0;
}

// The container with its program's tokens (after version and length) replaced, rebuilt.
dynamic_array<UInt8> WithProgram(const dynamic_array<UInt8>& container, const std::vector<UInt32>& tokens)
{
    DXBCChunkList* list = ParseDXBCContainer(container.data(), container.size());
    EXPECT_NE(list, nullptr);
    // Room for four words before the tokens: FourCC, chunk size, program version and program
    // length.
    std::vector<UInt8> program(16 + 4 * tokens.size());
    std::vector<const UInt8*> chunks;
    for (const UInt8* chunk : list->chunks)
    {
        if (GetDXBCChunkFourCC(chunk) != kDXBCProgramSM4)
        {
            chunks.push_back(chunk);
            continue;
        }
        WriteDXBCWord(program.data(), kDXBCProgramSM4);
        // Two different measures of the same data: the chunk size is in bytes and leaves out the
        // FourCC and itself, while the program length below is in tokens and counts the version
        // and itself. For 10 tokens they are 48 and 12.
        WriteDXBCWord(program.data() + 4, UInt32(8 + 4 * tokens.size()));
        WriteDXBCWord(program.data() + 8, ReadDXBCWord(GetDXBCChunkData(chunk)));
        WriteDXBCWord(program.data() + 12, UInt32(2 + tokens.size()));
        std::memcpy(program.data() + 16, tokens.data(), 4 * tokens.size());
        // The new program takes the old one's place in the chunk order. The list holds pointers,
        // so the program buffer and the parsed list must both live until BuildDXBCContainer has
        // run.
        chunks.push_back(program.data());
    }
    dynamic_array<UInt8> rebuilt;
    BuildDXBCContainer(chunks.data(), int(chunks.size()), rebuilt);
    FreeDXBCChunkList(list);
    return rebuilt;
}

// The data of the chunk with that FourCC inside the container, for editing in place.
UInt8* ChunkData(dynamic_array<UInt8>& container, UInt32 fourCC)
{
    // The cast is allowed because the container itself is not const. The pointer is good until the
    // array is resized, the word just before it is the chunk's size, and an edit through it leaves
    // the stored checksum as it was.
    return const_cast<UInt8*>(GetDXBCChunkData(FindDXBCChunk(container.data(), container.size(), fourCC)));
}

// Runs vkd3d-compiler (which verifies the checksum and translates the program) over every container in
// one shell; returns the names it rejected.
std::string RejectedByVkd3d(const std::vector<std::pair<std::string, std::vector<UInt8>>>& containers)
{
    // A writable array, not a pointer to a literal: mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/fog-patch-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return "no temporary folder";
    // File names go into the shell command unquoted, so callers must pass plain words such as
    // vertex-temps, without spaces or shell characters.
    std::string command = std::string("cd ") + folder + " && for f in";
    for (const auto& [name, bytes] : containers)
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the shell reads it.
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        command += " " + name;
    }
    // The compiler's own output is discarded and a name is echoed when its run fails, so the pipe
    // carries nothing but rejected names, one to a line. A missing compiler counts as a failure
    // too and would list them all.
    command +=
        "; do vkd3d-compiler -x dxbc-tpf -b spirv-binary -o /dev/null $f >/dev/null 2>&1 || echo $f; done";
    std::string rejected;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char line[256];
        while (std::fgets(line, sizeof(line), pipe) != nullptr)
            rejected += line;
        pclose(pipe);
    }
    std::filesystem::remove_all(folder);
    return rejected;
}

// Tokens of the code the patches append, built with the emitter as an oracle.
std::vector<UInt32> Code(const std::function<void(DXBCCodeEmitter&)>& emit)
{
    // The emitter appends to this array, so the array is declared first and outlives it.
    dynamic_array<UInt32> tokens;
    DXBCCodeEmitter* emitter = CreateDXBCCodeEmitter(tokens);
    emit(*emitter);
    DestroyDXBCCodeEmitter(emitter);
    return std::vector<UInt32>(tokens.begin(), tokens.end());
}

// ---------------------------------------------------------------------------------------------------

TEST(FogPatchD3D11Tests, VertexPatchWritesTheClipDepthToFog)
{
    // The two forms take different paths: with dcl_temps the patch must raise the count from 1 to
    // 2, without it must add a declaration of one temporary.
    for (bool temporaries : {true, false})
    {
        SCOPED_TRACE(temporaries ? "with dcl_temps 1" : "without dcl_temps");
        dynamic_array<UInt8> container = BuildVertexShader({temporaries});
        ASSERT_TRUE(PatchVertexProgramFog(container));
        EXPECT_TRUE(ChecksumHolds(container));

        const std::vector<SignatureElement> outputs = Signature(container, kDXBCOutputSignature);
        // The fog element comes after the existing ones, which keep their places.
        ASSERT_EQ(outputs.size(), 3u);
        EXPECT_EQ(outputs[0].name, "COLOR");
        EXPECT_EQ(outputs[1].name, "SV_POSITION");
        EXPECT_EQ(outputs[1].systemValue, 1u);
        EXPECT_EQ(outputs[2].name, "FOG");
        EXPECT_EQ(outputs[2].reg, 14u);
        EXPECT_EQ(outputs[2].mask, 0x1);
        // Components not written: of the four, all but x, so 0xF without 0x1.
        EXPECT_EQ(outputs[2].readWriteMask, 0xE);
        EXPECT_EQ(Signature(container, kDXBCInputSignature).size(), 2u);

        const std::vector<UInt32> program = Program(container);
        // dcl_output o14.x: opcode 0x65, three tokens long, with the register index last.
        EXPECT_TRUE(Contains(program, {0x03000065, 0x00102011, 14}));
        // The first temporary the program does not use: r1 after dcl_temps 1, otherwise r0.
        const int t = temporaries ? 1 : 0;
        EXPECT_EQ(TemporaryCount(program), UInt32(t + 1));
        // The position's one write now goes to rt; the appended code copies it out and its z to o14.x.
        EXPECT_FALSE(Contains(program, {0x001020F2, 1, temporaries ? 0x00100E46u : 0x00101E46u, 0}));
        // Bits 12 to 19 of an operand hold its register type, 2 for an output and 0 for a
        // temporary. The full write mask 0xF stays as it was while type and index change.
        EXPECT_TRUE(Contains(program, {0x001000F2, UInt32(t)}));
        // Shader model 4 cannot read an output register back, so the position is gathered in rt
        // and copied from there to both outputs. The final ret has to follow these copies, or they
        // would never run.
        EXPECT_TRUE(EndsWith(program, Code(
                                          [&](DXBCCodeEmitter& code)
                                          {
                                              code.EmitOp(kDXBCOpMov, false);
                                              code.EmitDst('o', 1, 15);
                                              code.EmitSrc('r', t, kDXBCSwizzleXYZW, false);
                                              code.EmitOp(kDXBCOpMov, false);
                                              code.EmitDst('o', 14, 1);
                                              code.EmitSrc('r', t, kZZZZ, false);
                                              code.EmitOp(kDXBCOpRet, false);
                                          })));
        // One ret only: the original one went.
        EXPECT_EQ(std::count(program.begin(), program.end(), 0x0100003Eu), 1);
    }
}

TEST(FogPatchD3D11Tests, PixelPatchBlendsTheColourTowardsTheFogColour)
{
    // The single-component swizzles repeat one index four times, as 0x55 is 01 01 01 01 for y.
    // kCb11 is slot 11 in the upper half of a constant operand, to be combined with a register
    // number.
    const int kFogX = 0x00, kFogY = 0x55, kFogZ = 0xAA, kFogW = 0xFF, kCb11 = 11 << 16;
    for (bool temporaries : {true, false})
    {
        for (int mode : {kFogLinear, kFogExp, kFogExp2})
        {
            SCOPED_TRACE(std::string(temporaries ? "with" : "without") + " dcl_temps, mode " +
                         std::to_string(mode));
            dynamic_array<UInt8> container = BuildPixelShader({temporaries});
            ASSERT_TRUE(PatchPixelProgramFog(container, mode));
            EXPECT_TRUE(ChecksumHolds(container));

            const std::vector<SignatureElement> inputs = Signature(container, kDXBCInputSignature);
            ASSERT_EQ(inputs.size(), 3u);
            EXPECT_EQ(inputs[1].name, "TEXCOORD");
            EXPECT_EQ(inputs[2].name, "FOG");
            EXPECT_EQ(inputs[2].reg, 14u);
            // Components read, the opposite sense to the output signature's mask: x is used.
            EXPECT_EQ(inputs[2].readWriteMask, 0x1);
            EXPECT_EQ(Signature(container, kDXBCOutputSignature).size(), 1u);

            const std::vector<UInt32> program = Program(container);
            // dcl_input_ps with linear interpolation for v14.x, which carries the depth the vertex
            // patch wrote to o14.x.
            EXPECT_TRUE(Contains(program, {0x03001062, 0x00101011, 14}));
            // dcl_constantbuffer for slot 11 with two registers: the fog colour in the first, the
            // parameters in the second.
            EXPECT_TRUE(Contains(program, {0x04000059, 0x00208002, 11, 2}));
            // rc receives the colour the program used to write to o0, rf the fog factor. With
            // dcl_temps 1 they are r1 and r2, three temporaries in all; without it r0 and r1.
            const int c = temporaries ? 1 : 0, f = c + 1;
            EXPECT_EQ(TemporaryCount(program), UInt32(c + 2));
            EXPECT_TRUE(EndsWith(program, Code(
                                              [&](DXBCCodeEmitter& code)
                                              {
                                                  if (mode == kFogLinear)
                                                  {
                                                      // Linear: f = depth * z + w of the parameters,
                                                      // clamped to 0..1.
                                                      code.EmitOp(kDXBCOpMad, true);
                                                      code.EmitDst('r', f, 1);
                                                      code.EmitSrc('v', 14, kFogX, false);
                                                      code.EmitSrc('c', kCb11 | 1, kFogZ, false);
                                                      code.EmitSrc('c', kCb11 | 1, kFogW, false);
                                                  }
                                                  else
                                                  {
                                                      // Exponential modes: the depth times a density, y
                                                      // for exp and x for exp2, which is then squared for
                                                      // exp2. The negated base 2 exponential gives the
                                                      // factor: a product of 2 yields 2^-2 = 0.25 for exp
                                                      // and 2^-4 = 0.0625 for exp2.
                                                      code.EmitOp(kDXBCOpMul, false);
                                                      code.EmitDst('r', f, 1);
                                                      code.EmitSrc('c', kCb11 | 1,
                                                                   mode == kFogExp ? kFogY : kFogX, false);
                                                      code.EmitSrc('v', 14, kFogX, false);
                                                      if (mode == kFogExp2)
                                                      {
                                                          code.EmitOp(kDXBCOpMul, false);
                                                          code.EmitDst('r', f, 1);
                                                          code.EmitSrc('r', f, kFogX, false);
                                                          code.EmitSrc('r', f, kFogX, false);
                                                      }
                                                      code.EmitOp(kDXBCOpExp, true);
                                                      code.EmitDst('r', f, 1);
                                                      code.EmitSrc('r', f, kFogX, true);
                                                  }
                                                  // Subtracting the fog colour here and adding it back
                                                  // in the mad below is a blend: (colour - fog) * f +
                                                  // fog. With colour 0.8, fog 0.2 and f 0.5 that is
                                                  // 0.6 * 0.5 + 0.2 = 0.5; f = 1 keeps the colour and
                                                  // f = 0 leaves the fog colour. Mask 7 keeps alpha
                                                  // out of it.
                                                  code.EmitOp(kDXBCOpAdd, false);
                                                  code.EmitDst('r', c, 7);
                                                  code.EmitSrc('r', c, kDXBCSwizzleXYZW, false);
                                                  code.EmitSrc('c', kCb11, kDXBCSwizzleXYZW, true);
                                                  code.EmitOp(kDXBCOpMad, false);
                                                  code.EmitDst('r', c, 7);
                                                  code.EmitSrc('r', c, kDXBCSwizzleXYZW, false);
                                                  code.EmitSrc('r', f, kFogX, false);
                                                  code.EmitSrc('c', kCb11, kDXBCSwizzleXYZW, false);
                                                  // The full mask carries the program's own alpha
                                                  // through unchanged.
                                                  code.EmitOp(kDXBCOpMov, false);
                                                  code.EmitDst('o', 0, 15);
                                                  code.EmitSrc('r', c, kDXBCSwizzleXYZW, false);
                                                  code.EmitOp(kDXBCOpRet, false);
                                              })));
            EXPECT_EQ(std::count(program.begin(), program.end(), 0x0100003Eu), 1);
        }
    }
}

// Only references to the position output change: an output index equal to another operand's value, a
// negated source and immediates are stepped over as whole operands; an immediate constant buffer among
// the declarations does not end them, so the program's dcl_temps is raised rather than repeated.
TEST(FogPatchD3D11Tests, OperandWalkChangesOnlyThePositionOutput)
{
    // Emitted once with 'o' as the input and once with 'r' as the expected result. The index 1
    // serves for both because the position is o1 and the first free temporary, after dcl_temps 1,
    // is r1.
    const auto body = [](DXBCCodeEmitter& code, char position)
    {
        code.EmitOp(kDXBCOpAdd, false);
        code.EmitDst('o', 0, 15);
        // Same index as the position output but another register type, and the negation adds a
        // modifier token before the index. A walk that misjudged the operand's length would lose
        // its place here.
        code.EmitSrc('v', 1, kDXBCSwizzleXYZW, true);
        code.EmitImm4(1, 1, 1, 1);
        code.EmitOp(kDXBCOpMov, false);
        code.EmitDst(position, 1, 15);
        code.EmitSrc('v', 1, kDXBCSwizzleXYZW, false);
        code.EmitOp(kDXBCOpMul, false);
        // A second write to the position, with a partial mask: it must be redirected too and keep
        // its mask.
        code.EmitDst(position, 1, 3);
        code.EmitSrc('r', 0, kDXBCSwizzleXYZW, false);
        code.EmitSrc('c', 1, kDXBCSwizzleXYZW, false);
    };
    std::vector<UInt32> tokens = Program(BuildVertexShader());
    // Custom data: two header tokens and one vector of four values make the length of 6 in the
    // second token. The length bits of the first token are zero.
    const std::vector<UInt32> immediateConstants = {0x00001835, 6, 1, 1, 1, 1};
    tokens.insert(tokens.begin(), immediateConstants.begin(), immediateConstants.end());
    const std::vector<UInt32> original = Code([&](DXBCCodeEmitter& code) { body(code, 'o'); });
    // The closing ret is a single token, so the body goes in just before it. The index is taken
    // after the insertion above, which shifted the program by six tokens.
    const size_t ret = tokens.size() - 1;
    tokens.insert(tokens.begin() + ret, original.begin(), original.end());
    dynamic_array<UInt8> container = WithProgram(BuildVertexShader(), tokens);

    ASSERT_TRUE(PatchVertexProgramFog(container));
    const std::vector<UInt32> program = Program(container);
    EXPECT_TRUE(Contains(program, immediateConstants));
    // The existing dcl_temps, now behind the immediate constants, goes from 1 to 2; TemporaryCount
    // also fails on a second declaration.
    EXPECT_EQ(TemporaryCount(program), 2u);
    EXPECT_TRUE(Contains(program, Code([&](DXBCCodeEmitter& code) { body(code, 'r'); })));
    EXPECT_EQ(RejectedByVkd3d({{"vertex", Bytes(container)}}), "");
}

// The device's fog variants: a patched copy where there is one, the message where a patch fails.
TEST(FogPatchD3D11Tests, FogVariantsPatchACopyOrSayWhyNot)
{
    const dynamic_array<UInt8> vertex = BuildVertexShader(), pixel = BuildPixelShader();
    dynamic_array<UInt8> patched, expected = vertex;
    // The vertex patch takes no fog mode, so this one result serves for the vertex and domain
    // variants below, whatever mode they ask for.
    ASSERT_TRUE(PatchVertexProgramFog(expected));
    EXPECT_TRUE(MakeFogVariantBytecode(kShaderVertex, 4, vertex, kFogExp, patched));
    EXPECT_EQ(Bytes(patched), Bytes(expected));
    // The stage argument picks the patch: a domain shader gets the same one as a vertex shader.
    EXPECT_TRUE(MakeFogVariantBytecode(kShaderDomain, 5, vertex, kFogLinear, patched));
    EXPECT_EQ(Bytes(patched), Bytes(expected));
    EXPECT_TRUE(MakeFogVariantBytecode(kShaderFragment, 4, pixel, kFogExp2, patched));
    expected = pixel;
    ASSERT_TRUE(PatchPixelProgramFog(expected, kFogExp2));
    EXPECT_EQ(Bytes(patched), Bytes(expected));

    struct Case
    {
        ShaderType stage;
        int level, mode;
        // A reference, so the bytecode must outlive the table; the two unpatchable shaders are
        // named locals for that reason.
        const dynamic_array<UInt8>& bytecode;
        const char* message; // null: no variant of its own, nothing said
    };
    const dynamic_array<UInt8> noPosition = BuildVertexShader({true, "TEXCOORD"});
    const dynamic_array<UInt8> slot11 = BuildPixelShader({true, 11});
    const Case cases[] = {
        {kShaderVertex, 4, kFogExp2, noPosition, "DX11: failed to patch vertex shader for fog mode 3\n"},
        {kShaderDomain, 5, kFogLinear, noPosition, "DX11: failed to patch domain shader for fog mode 1\n"},
        {kShaderFragment, 4, kFogExp, slot11, "DX11: failed to patch pixel shader for fog mode 2\n"},
        {kShaderVertex, 4, kFogDisabled, vertex, nullptr},
        {kShaderFragment, 3, kFogLinear, pixel, nullptr},
        {kShaderGeometry, 4, kFogLinear, vertex, nullptr},
        {kShaderHull, 5, kFogLinear, vertex, nullptr},
    };
    for (const Case& c : cases)
    {
        StdoutCapture console;
        // Filled beforehand, so that finding it empty afterwards shows the call cleared it and
        // left no stale bytecode.
        patched = vertex;
        const bool made = MakeFogVariantBytecode(c.stage, c.level, c.bytecode, c.mode, patched);
        // Capturing ends before the comparison, and a null message stands for silence: stages or
        // levels without a variant must print nothing.
        EXPECT_EQ(console.Stop(), c.message != nullptr ? c.message : "") << "stage " << c.stage;
        EXPECT_FALSE(made);
        EXPECT_TRUE(patched.empty());
    }
}

// Each case leaves the container exactly as it was.
TEST(FogPatchD3D11Tests, ProgramsThatCannotBePatchedStayAsTheyWere)
{
    struct Case
    {
        const char* what;
        dynamic_array<UInt8> container;
        bool vertex;
        // Passed to the pixel patch; the vertex cases ignore it.
        int mode;
    };
    dynamic_array<UInt8> noOutputSignature = BuildPixelShader();
    // The chunk offsets start at byte 32, so byte 36 tells where the second chunk begins. Its
    // FourCC is replaced, and a search for the old one finds nothing.
    WriteDXBCWord(noOutputSignature.data() + ReadDXBCWord(noOutputSignature.data() + 36),
                  MakeDXBCFourCC('X', 'S', 'G', 'N'));
    dynamic_array<UInt8> truncated = BuildVertexShader();
    // The header still states the full size, four bytes more than the buffer now holds.
    truncated.resize_uninitialized(truncated.size() - 4);
    // Malformed containers: whatever a shader asset carries must fail the patch, never be read past.
    const std::vector<UInt32> tokens = Program(BuildPixelShader());
    std::vector<UInt32> zeroLength = tokens, overrun = tokens;
    // Counted back from the end: ret is one token, mul is 1 + 2 + 2 + 3 = 8 because a constant
    // operand needs slot and register, and sample is 1 + 4 * 2 = 9. The assertion below catches a
    // change to BuildPixelShader that would shift this.
    const size_t firstInstruction = tokens.size() - 1 - 8 - 9; // sample (9 tokens), mul (8), ret
    ASSERT_EQ(tokens[firstInstruction] & 0x7FF, UInt32(kDXBCOpSample));
    // Clears the top byte, which holds the length; a walk that trusted it would never move on.
    zeroLength[firstInstruction] &= 0x00FFFFFF;
    // The last token becomes a ret that claims five tokens, four of them beyond the program.
    overrun.back() = 0x0500003E;
    dynamic_array<UInt8> offsetPastEnd = BuildPixelShader(), sizePastEnd = BuildPixelShader(),
                         tablePastChunk = BuildPixelShader(), namePastChunk = BuildPixelShader(),
                         nameInTable = BuildVertexShader();
    // Byte 40 is the third entry of the offset table; the chunk would begin exactly where the
    // buffer ends.
    WriteDXBCWord(offsetPastEnd.data() + 40, UInt32(offsetPastEnd.size()));
    UInt8* program = ChunkData(sizePastEnd, kDXBCProgramSM4);
    WriteDXBCWord(program - 4, ReadDXBCWord(program - 4) + 4096);
    // The first word is the element count: 1000 elements of 24 bytes need 24000 bytes, far more
    // than the chunk has.
    WriteDXBCWord(ChunkData(tablePastChunk, kDXBCInputSignature), 1000);
    dynamic_array<UInt8> unalignedSize = BuildPixelShader();
    UInt8* outputSignature = ChunkData(unalignedSize, kDXBCOutputSignature);
    WriteDXBCWord(outputSignature - 4,
                  ReadDXBCWord(outputSignature - 4) + 1); // rebuilt, would shift the rest
    UInt8* inputs = ChunkData(namePastChunk, kDXBCInputSignature);
    // The name offset of the second element, after the 8 byte header and one 24 byte element. It
    // is set 16 bytes past the chunk's data size.
    WriteDXBCWord(inputs + 8 + 24, ReadDXBCWord(inputs - 4) + 16);
    UInt8* outputs = ChunkData(nameInTable, kDXBCOutputSignature);
    WriteDXBCWord(outputs + 8,
                  8 + 12); // a zero lies there: the name reads as empty, the copy could not keep it

    Case cases[] = {
        {"zero instruction length", WithProgram(BuildPixelShader(), zeroLength), false, kFogLinear},
        {"instruction past the program", WithProgram(BuildPixelShader(), overrun), false, kFogLinear},
        {"chunk offset past the end", std::move(offsetPastEnd), false, kFogLinear},
        {"chunk size past the end", std::move(sizePastEnd), false, kFogLinear},
        {"element table past its chunk", std::move(tablePastChunk), false, kFogLinear},
        {"chunk size not whole words", std::move(unalignedSize), false, kFogLinear},
        {"name past its chunk", std::move(namePastChunk), false, kFogLinear},
        {"name inside the element table", std::move(nameInTable), true, 0},
        {"no position output", BuildVertexShader({true, "TEXCOORD"}), true, 0},
        {"constant buffer 11 in use", BuildPixelShader({true, 11}), false, kFogLinear},
        {"register 14 in use", BuildPixelShader({true, 0, 14}), false, kFogExp},
        {"fog mode 0", BuildPixelShader(), false, 0},
        {"fog mode 4", BuildPixelShader(), false, 4},
        {"no output signature", std::move(noOutputSignature), false, kFogExp2},
        {"stated size past the buffer", std::move(truncated), true, 0},
    };
    for (Case& c : cases)
    {
        // Taken before the call because the patches work on the container in place. Comparing all
        // bytes also covers the header and checksum.
        const std::vector<UInt8> before = Bytes(c.container);
        EXPECT_FALSE(c.vertex ? PatchVertexProgramFog(c.container)
                              : PatchPixelProgramFog(c.container, c.mode))
            << c.what;
        EXPECT_EQ(Bytes(c.container), before) << c.what;
    }
}

TEST(FogPatchD3D11Tests, PatchedProgramsPassVkd3dCompiler)
{
    // Checked first so that a missing tool is reported as such and not as a rejection of all the
    // containers.
    ASSERT_EQ(std::system("command -v vkd3d-compiler >/dev/null"), 0) << "vkd3d-compiler is not installed";
    std::vector<std::pair<std::string, std::vector<UInt8>>> containers;
    for (bool temporaries : {true, false})
    {
        const std::string suffix = temporaries ? "-temps" : "-plain";
        dynamic_array<UInt8> vertex = BuildVertexShader({temporaries});
        ASSERT_TRUE(PatchVertexProgramFog(vertex));
        // The suffix and mode keep the names distinct, as in pixel-temps1 and pixel-plain3; equal
        // names would overwrite each other's files.
        containers.emplace_back("vertex" + suffix, Bytes(vertex));
        for (int mode : {kFogLinear, kFogExp, kFogExp2})
        {
            // Built anew for each mode, since a patched program already occupies register 14 and
            // constant buffer 11 and could not be patched again.
            dynamic_array<UInt8> pixel = BuildPixelShader({temporaries});
            ASSERT_TRUE(PatchPixelProgramFog(pixel, mode));
            containers.emplace_back("pixel" + suffix + std::to_string(mode), Bytes(pixel));
        }
    }
    EXPECT_EQ(RejectedByVkd3d(containers), "");
}
} // namespace FogPatchTestHelpers
