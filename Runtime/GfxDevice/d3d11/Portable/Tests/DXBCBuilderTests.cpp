// The bytecode builder's tokens, signatures, level-9 chunk and checksum, and containers it builds checked
// by vkd3d-compiler (which verifies the checksum and translates the shader-model-4 program).
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/DoublingKernelD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/Vkd3dCompilerFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// MD5's compression function from OpenSSL is the oracle for the checksum's block layout.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

namespace
{
// Copies the emitter's array into a std::vector, which can be compared with a braced list of
// expected tokens and is printed by gtest when they differ.
std::vector<UInt32> Tokens(const dynamic_array<UInt32>& tokens)
{
    return std::vector<UInt32>(tokens.begin(), tokens.end());
}

std::string Hex(const UInt8* bytes, size_t count)
{
    std::string text;
    // Two digits and the terminating zero snprintf writes. The "%02x" keeps a leading zero, so a
    // 16-byte digest gives 32 characters.
    char digits[3];
    for (size_t i = 0; i < count; ++i)
    {
        std::snprintf(digits, sizeof(digits), "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// A finished container with its chunks found through the parser.
struct Built
{
    std::vector<UInt8> bytes;

    // Takes over the builder: Finish returns a malloc'd container, which is copied and freed, and
    // then the builder is destroyed. Emit and declare everything first, since the caller's pointer
    // is dangling once this returns.
    explicit Built(DXBCBuilder* builder)
    {
        size_t size = 0;
        UInt8* container = builder->Finish(size);
        bytes.assign(container, container + size);
        std::free(container);
        DestroyDXBCBuilder(builder);
    }
    // Searches the container again on each call. The result points into bytes at the chunk's
    // eight-byte header (its code and size), so it is valid only while this object lives; it is
    // null where the container has no such chunk.
    const UInt8* Chunk(UInt32 fourCC) const { return FindDXBCChunk(bytes.data(), bytes.size(), fourCC); }
    // The chunk's data without its header, as 32-bit words in the host's byte order. The chunk has
    // to be present, as the search result is used unchecked. Copying avoids reading words through
    // a byte pointer.
    std::vector<UInt32> Words(UInt32 fourCC) const
    {
        const UInt8* chunk = Chunk(fourCC);
        std::vector<UInt32> words(GetDXBCChunkDataSize(chunk) / 4);
        std::memcpy(words.data(), GetDXBCChunkData(chunk), 4 * words.size());
        return words;
    }
    // The program's tokens after its version and length.
    std::vector<UInt32> Program() const
    {
        // Word 0 is the version and word 1 the length in tokens, so declarations and instructions
        // begin at word 2.
        std::vector<UInt32> words = Words(kDXBCProgramSM4);
        return std::vector<UInt32>(words.begin() + 2, words.end());
    }
    // The shader-model-2 program of the level-9 chunk, from its version token.
    std::vector<UInt32> Level9Program() const
    {
        // Word 3 holds the program's offset in bytes from the start of the chunk's data. A vertex
        // program without samplers has 52 there, so its version token is word 13.
        std::vector<UInt32> words = Words(kDXBCLevel9);
        return std::vector<UInt32>(words.begin() + words[3] / 4, words.end());
    }
};

// True where run occurs as one unbroken sequence, wherever it starts; for tests that do not care
// about a declaration's position.
bool Contains(const std::vector<UInt32>& tokens, const std::vector<UInt32>& run)
{
    return std::search(tokens.begin(), tokens.end(), run.begin(), run.end()) != tokens.end();
}

// Writes each instruction in both models, as the fixed-function generators do.
struct BothModels
{
    // Borrowed: the Built made from the same builder destroys it, so nothing may be emitted
    // through this struct afterwards.
    DXBCBuilder* builder;
    // Starts the same instruction in both token streams. The opcode is given in shader-model-4
    // numbering and translated for level 9. Operands attach to the instruction started last, so
    // Dst and Src must follow in operand order before the next Op.
    void Op(int opcode, bool saturate = false)
    {
        builder->GetCodeEmitter().EmitOp(opcode, saturate);
        builder->EmitOp9(GetLevel9Opcode(opcode), saturate);
    }
    void Dst(char letter, int index, int mask)
    {
        builder->GetCodeEmitter().EmitDst(letter, index, mask);
        builder->EmitDst9(letter, index, mask);
    }
    // For 'c' the index packs the buffer slot into the high 16 bits and the register into the low
    // 16. The shader-model-4 emitter takes it whole, while level 9 gets the register alone, so
    // only slot 0 means the same in both streams.
    void Src(char letter, int index, int swizzle = kDXBCSwizzleXYZW, bool negate = false)
    {
        builder->GetCodeEmitter().EmitSrc(letter, index, swizzle, negate);
        // Level 9 reads buffer 0's registers directly.
        builder->EmitSrc9(letter, letter == 'c' ? (index & 0xFFFF) : index, swizzle, negate);
    }
};

// Two bits per component, the first in the lowest bits, with x = 0, y = 1, z = 2 and w = 3. So
// 0x55 is 01 01 01 01, yyyy; 0x04 is 00 00 01 00, which read from the low end is x, y, x, x; and
// the identity xyzw is 0xE4.
constexpr int kXXXX = 0x00, kYYYY = 0x55, kZZZZ = 0xAA, kWWWW = 0xFF, kXYXX = 0x04;

// ---------------------------------------------------------------------------------------------------

TEST(DXBCBuilderTests, EncodesTheDocumentedExamples)
{
    // The emitter appends to this array, so clearing it between cases starts a fresh expectation
    // with the same emitter.
    dynamic_array<UInt32> tokens;
    DXBCCodeEmitter* emitter = CreateDXBCCodeEmitter(tokens);
    emitter->EmitOp(kDXBCOpMov, false);
    emitter->EmitDst('o', 0, 15);
    emitter->EmitSrc('v', 1, 0xE4, false);
    // No call closes an instruction, so the length in the top byte of the opcode token has to be
    // right after each operand: one token for mov and two for each register operand make 5. The
    // mask 15 shows as the F in 0x001020F2, the swizzle 0xE4 as the E4 in 0x00101E46.
    EXPECT_EQ(Tokens(tokens),
              (std::vector<UInt32>{0x05000036, 0x001020F2, 0x00000000, 0x00101E46, 0x00000001}));

    tokens.clear();
    emitter->EmitOp(kDXBCOpMov, false);
    emitter->EmitSrc('c', (0 << 16) | 3, 0xE4, false);
    // A buffer operand takes three tokens, with the packed index split into slot 0 and register 3.
    // With the opcode that makes length 4; the destination is left out here.
    EXPECT_EQ(Tokens(tokens), (std::vector<UInt32>{0x04000036, 0x00208E46, 0x00000000, 0x00000003}));

    // Saturate, negate (extended token), a slot above 0, immediates and discard's test-non-zero bit.
    tokens.clear();
    // Length 9 is the opcode, two tokens for the destination, four for the negated buffer operand
    // and two for the immediate. The top bit of 0x80208AA6 announces the extra token 0x41 that
    // carries the negation; slot 11 and register 1 follow it. Saturation is the 0x2000 in the
    // opcode token.
    emitter->EmitOp(kDXBCOpAdd, true);
    emitter->EmitDst('r', 2, 1);
    emitter->EmitSrc('c', (11 << 16) | 1, 0xAA, true);
    emitter->EmitImm(0x3F800000);
    emitter->EmitOp(kDXBCOpDiscard, false);
    emitter->EmitImm4(1, 2, 3, 4);
    EXPECT_EQ(Tokens(tokens),
              (std::vector<UInt32>{0x09002000, 0x00100012, 2, 0x80208AA6, 0x41, 11, 1, 0x00004001, 0x3F800000,
                                   0x0604000D, 0x00004002, 1, 2, 3, 4}));
    // The highest temporary used is r2, so the count is 2 + 1. It belongs to the emitter and is
    // independent of the array's clearing.
    EXPECT_EQ(emitter->temporaryCount, 3);
    DestroyDXBCCodeEmitter(emitter);

    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    builder->EmitOp9(GetLevel9Opcode(kDXBCOpMov), false);
    builder->EmitDst9('r', 0, 15);
    builder->EmitSrc9('c', 10, 0xE4, false);
    builder->EmitOp9(GetLevel9Opcode(kDXBCOpRet), false);
    // Level 9 counts lengths differently: the 2 in 0x02000001 covers the operands but not the
    // opcode token itself. A register operand is a single token, with the mask or swizzle from bit
    // 16 up, and ret becomes the end token 0x0000FFFF.
    EXPECT_EQ(Built(builder).Level9Program(),
              (std::vector<UInt32>{0xFFFE0201, 0x02000001, 0x800F0000, 0xA0E4000A, 0x0000FFFF}));
}

// sincos: shader model 4 writes the sine and the cosine to their own destinations (a null one for an
// unused result); shader model 2 writes cos to x and sin to y of one temporary, from a replicated
// source and the two constant registers of its series.
TEST(DXBCBuilderTests, EncodesSinCos)
{
    dynamic_array<UInt32> tokens;
    DXBCCodeEmitter* emitter = CreateDXBCCodeEmitter(tokens);
    emitter->EmitOp(kDXBCOpSinCos, false);
    emitter->EmitDst('r', 0, 1);
    emitter->EmitNullDst();
    emitter->EmitSrc('v', 0, kXXXX, false);
    emitter->EmitOp(kDXBCOpSinCos, false);
    emitter->EmitNullDst();
    emitter->EmitDst('r', 1, 2);
    emitter->EmitSrc('r', 0, kYYYY, false);
    // The null destination is the single token 0x0000D000 without a register index, so each
    // instruction is 1 + 2 + 1 + 2 = 6 tokens whichever of the two results is dropped. The sine's
    // place comes first, the cosine's second.
    EXPECT_EQ(Tokens(tokens),
              (std::vector<UInt32>{0x0600004D, 0x00100012, 0, 0x0000D000, 0x00101006, 0,
                                   0x0600004D, 0x0000D000, 0x00100022, 1, 0x00100556, 0}));
    EXPECT_EQ(emitter->temporaryCount, 2);
    DestroyDXBCCodeEmitter(emitter);

    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    builder->EmitOp9(GetLevel9Opcode(kDXBCOpSinCos), false);
    builder->EmitDst9('r', 0, 3);
    builder->EmitSrc9('r', 1, kWWWW, false);
    builder->EmitSrc9('c', 2, 0xE4, false);
    builder->EmitSrc9('c', 3, 0xE4, false);
    builder->EmitOp9(GetLevel9Opcode(kDXBCOpRet), false);
    // Four operands give the length 4: r0 with the mask xy (0x3), r1.wwww (0xFF) and the two
    // constant registers c2 and c3.
    EXPECT_EQ(Built(builder).Level9Program(),
              (std::vector<UInt32>{0xFFFE0201, 0x04000025, 0x80030000, 0x80FF0001, 0xA0E40002, 0xA0E40003,
                                   0x0000FFFF}));
}

// These are not the MD5 digests of the same inputs: the compression function is MD5's, but the
// closing block is laid out differently, as the next test spells out.
TEST(DXBCBuilderTests, ChecksumMatchesKnownDigests)
{
    UInt8 digest[16];
    ComputeDXBCChecksum("abc", 3, digest);
    EXPECT_EQ(Hex(digest, 16), "fbf0ffb01d1f9d12864dff8830d1b4a3");
    ComputeDXBCChecksum("", 0, digest);
    EXPECT_EQ(Hex(digest, 16), "140d60f6b775e2ba4e4abed401b2e9a1");
}

// Every tail length, against blocks laid out by hand and compressed by OpenSSL: 56 to 63 tail bytes need
// a padding block of their own before the block with the counts.
TEST(DXBCBuilderTests, ChecksumFinalBlocksForEveryTailLength)
{
    std::vector<UInt8> data(200);
    // 37 is odd, so i * 37 + 11 does not repeat within 256 bytes. The 200 values are all distinct,
    // and a byte taken from the wrong place changes the block. Sizes 0 to 200 go through each tail
    // length from 0 to 63 at least three times, behind zero, one and two whole blocks.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = UInt8(i * 37 + 11);
    for (size_t size = 0; size <= data.size(); ++size)
    {
        MD5_CTX context;
        MD5_Init(&context);
        size_t offset = 0;
        for (; offset + 64 <= size; offset += 64)
            MD5_Transform(&context, data.data() + offset);
        const size_t tail = size - offset;
        UInt8 block[64] = {};
        std::memcpy(block, data.data() + offset, tail);
        block[tail] = 0x80;
        // The last block gives 8 of its 64 bytes to the two counts, which leaves 56 for the tail
        // and its 0x80 marker. A tail of 55 just fits; one of 56 needs 57 bytes, so it is
        // compressed as a block of its own, and the cleared block then puts only zeros between the
        // counts.
        if (tail >= 56)
        {
            MD5_Transform(&context, block);
            std::memset(block, 0, sizeof(block));
        }
        UInt8 last[64] = {};
        // The bit count opens the block and pushes the tail four bytes back; standard MD5 keeps
        // its length in the last eight bytes instead. The closing word is a quarter of the bit
        // count with the lowest bit set: for 3 bytes the two words are 24 and 7.
        WriteDXBCWord(last, UInt32(size * 8));
        // 56 bytes are enough: the block's last eight are zero here, since the tail is at most 55
        // bytes or the block was just cleared.
        std::memcpy(last + 4, block, 56);
        WriteDXBCWord(last + 60, UInt32(size * 2 + 1));
        MD5_Transform(&context, last);
        // The state is read directly, because MD5_Final would append the standard padding and
        // compress once more.
        const UInt32 expected[4] = {context.A, context.B, context.C, context.D};

        UInt8 digest[16];
        ComputeDXBCChecksum(data.data(), size, digest);
        EXPECT_EQ(std::memcmp(digest, expected, 16), 0) << "size " << size;
    }
}

TEST(DXBCBuilderTests, EmptySignaturesAndNoTemporaries)
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
    BothModels both{builder};
    builder->DeclareOutput("SV_Target", 0, 0, 4);
    // mov o0, c0 is 6 tokens: the opcode, two for the output and three for the buffer operand.
    // With 3 for the output's declaration, 1 for ret and the 2 leading words, the length token is
    // 12, so it counts the version and itself.
    both.Op(kDXBCOpMov);
    both.Dst('o', 0, 15);
    both.Src('c', 0);
    both.Op(kDXBCOpRet);
    Built built(builder);

    // An empty signature still has its two header words: zero elements, and the offset 8 at which
    // the element table would start.
    EXPECT_EQ(built.Words(kDXBCInputSignature), (std::vector<UInt32>{0, 8}));
    // version, length, dcl_output o0.xyzw, the mov, ret: no dcl_temps.
    EXPECT_EQ(built.Words(kDXBCProgramSM4),
              (std::vector<UInt32>{0x40, 12, 0x03000065, 0x001020F2, 0, 0x06000036, 0x001020F2, 0, 0x00208E46,
                                   0, 0, 0x0100003E}));
    // Checksum over bytes 20 on, total size, the four chunks in order.
    UInt8 digest[16];
    // The checksum lies in bytes 4 to 19 and covers everything from byte 20 on, so neither the
    // magic nor the checksum itself enters it.
    ComputeDXBCChecksum(built.bytes.data() + 20, built.bytes.size() - 20, digest);
    EXPECT_EQ(std::memcmp(digest, built.bytes.data() + 4, 16), 0);
    EXPECT_EQ(ReadDXBCWord(built.bytes.data() + 24), built.bytes.size());
    DXBCChunkList* list = ParseDXBCContainer(built.bytes.data(), built.bytes.size());
    // ASSERT rather than EXPECT: it leaves the test here, before the list is dereferenced or
    // indexed.
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->chunks.size(), 4u);
    const UInt32 order[4] = {kDXBCInputSignature, kDXBCOutputSignature, kDXBCProgramSM4, kDXBCLevel9};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetDXBCChunkFourCC(list->chunks[i]), order[i]);
    FreeDXBCChunkList(list);
}

TEST(DXBCBuilderTests, TemporaryCountCoversRegistersOnlyRead)
{
    // r1 is written and r3 only read. The declaration must hold the highest index plus one, 4;
    // counting destinations alone would give 2 and leave r3 undeclared.
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    builder->GetCodeEmitter().EmitOp(kDXBCOpMov, false);
    builder->GetCodeEmitter().EmitDst('r', 1, 15);
    builder->GetCodeEmitter().EmitSrc('r', 3, kDXBCSwizzleXYZW, false);
    const std::vector<UInt32> program = Built(builder).Program();
    EXPECT_TRUE(Contains(program, {0x02000068, 4}));
}

// Signatures: element fields, names after the table, 0xAB padding; declarations in the documented order
// (the caller's, inputs, outputs, dcl_temps).
TEST(DXBCBuilderTests, SignaturesAndDeclarations)
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    builder->DeclareConstantBuffer(0, 63);
    builder->DeclareInput("POSITION", 0, 0, 4);
    builder->DeclareInput("TEXCOORD", 1, 1, 2);
    builder->DeclareOutput("SV_POSITION", 0, 0, 4);
    builder->DeclareOutput("COLOR", 0, 1, 3);
    builder->GetCodeEmitter().EmitOp(kDXBCOpMov, false);
    builder->GetCodeEmitter().EmitDst('r', 0, 15);
    builder->GetCodeEmitter().EmitSrc('v', 0, kDXBCSwizzleXYZW, false);
    Built built(builder);

    // The size is 8 bytes of header, two elements of 24 bytes and the names: 12 bytes for
    // "SV_POSITION" and 6 for "COLOR" with their zeros, padded from 18 to 20 to keep the chunk a
    // whole number of words.
    const UInt8* outputs = GetDXBCChunkData(built.Chunk(kDXBCOutputSignature));
    ASSERT_EQ(GetDXBCChunkDataSize(built.Chunk(kDXBCOutputSignature)),
              8 + 48 + 20u); // "SV_POSITION\0COLOR\0" + 2
    EXPECT_EQ(ReadDXBCWord(outputs), 2u);
    // An element's first five words: name offset, semantic index, system value (1 for the
    // position), component type (3 for float) and register. The names start at 8 + 48 = 56, and
    // the second follows the first's 12 bytes at 68. The masks are the sixth word, checked apart.
    const UInt32 position[5] = {56, 0, 1, 3, 0};
    const UInt32 colour[5] = {68, 0, 0, 3, 1};
    EXPECT_EQ(std::memcmp(outputs + 8, position, 20), 0);
    EXPECT_EQ(ReadDXBCWord(outputs + 28), 0x0000000Fu); // mask, nothing left unwritten
    EXPECT_EQ(std::memcmp(outputs + 32, colour, 20), 0);
    // The low byte is the declared mask, 7 for three components. For outputs the next byte marks
    // components that are not written, 8 for w; for inputs it marks those that are read.
    EXPECT_EQ(ReadDXBCWord(outputs + 52), 0x00000807u); // .xyz written, .w not
    EXPECT_STREQ(reinterpret_cast<const char*>(outputs + 56), "SV_POSITION");
    EXPECT_STREQ(reinterpret_cast<const char*>(outputs + 68), "COLOR");
    EXPECT_EQ(outputs[74], 0xAB);
    EXPECT_EQ(outputs[75], 0xAB);
    const UInt8* inputs = GetDXBCChunkData(built.Chunk(kDXBCInputSignature));
    // The second element starts at 8 + 24 = 32. Its semantic index is the word at +4 and its masks
    // the word at +20.
    EXPECT_EQ(ReadDXBCWord(inputs + 32 + 4), 1u);       // TEXCOORD's semantic index
    EXPECT_EQ(ReadDXBCWord(inputs + 32 + 20), 0x0303u); // inputs read what they declare

    const std::vector<UInt32> declarations = {
        0x04000059, 0x00208002, 0, 63,                                    // cb0[63]
        0x0300005F, 0x001010F2, 0, 0x0300005F, 0x00101032, 1,             // v0.xyzw, v1.xy
        0x04000067, 0x001020F2, 0, 1,          0x03000065, 0x00102072, 1, // o0 position, o1.xyz
        0x02000068, 1};                                                   // r0
    const std::vector<UInt32> program = built.Program();
    // Only the leading tokens are compared; the mov follows them. The order matters, as the buffer
    // was declared before the inputs and dcl_temps, known only after emission, still has to come
    // ahead of the code.
    EXPECT_EQ(std::vector<UInt32>(program.begin(), program.begin() + long(declarations.size())),
              declarations);
}

TEST(DXBCBuilderTests, Level9ConstantsAreSharedByBits)
{
    for (int type : {kDXBCVertexProgram, kDXBCPixelProgram})
    {
        DXBCBuilder* builder = CreateDXBCBuilder(4, 0, type);
        // The first register free for defined constants. It lies above the largest buffers these
        // tests declare for each kind of program, 63 vectors (c0 to c62) for vertex and 10 (c0 to
        // c9) for pixel programs.
        const int first = type == kDXBCVertexProgram ? 65 : 10;
        EXPECT_EQ(builder->DefineConstant9(0.5f, 1, 2, 3), first);
        EXPECT_EQ(builder->DefineConstant9(0.0f, 0, 0, 0), first + 1);
        EXPECT_EQ(builder->DefineConstant9(0.5f, 1, 2, 3), first);
        // -0.0f equals 0.0f as a float but differs in its sign bit. Comparing by value would hand
        // back the register of the positive zero and lose the sign.
        EXPECT_EQ(builder->DefineConstant9(-0.0f, 0, 0, 0), first + 2);
        const std::vector<UInt32> program = Built(builder).Level9Program();
        // The version token and three definitions of six tokens each: opcode, register and four
        // values. The repeated constant added none. The third definition starts at 1 + 2 * 6 = 13,
        // which puts its register at 14 and its first value at 15.
        ASSERT_EQ(program.size(), 1u + 3 * 6);
        EXPECT_EQ(program[1], 0x05000051u);
        EXPECT_EQ(program[2], 0xA00F0000u | UInt32(first));
        EXPECT_EQ(program[3], 0x3F000000u);
        EXPECT_EQ(program[14], 0xA00F0000u | UInt32(first + 2));
        EXPECT_EQ(program[15], 0x80000000u);
    }
}

TEST(DXBCBuilderTests, Level9RegisterMapping)
{
    DXBCBuilder* pixel = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
    pixel->DeclareInput("COLOR", 0, 0, 4);
    // v3 is the second input declared, so it becomes t1: level 9 numbers inputs by order of
    // declaration, not by register.
    pixel->DeclareInput("TEXCOORD", 0, 3, 2);
    pixel->DeclareOutput("SV_Target", 0, 0, 4);
    pixel->DeclareTexture(0, kDXBCTexture2D);
    // tex r1, v3 (t1), t0 (s0); the sampler destination of the shader-model-4 form vanishes.
    pixel->EmitOp9(GetLevel9Opcode(kDXBCOpSample), false);
    pixel->EmitDst9('r', 1, 15);
    pixel->EmitSrc9('v', 3, kXYXX, false);
    // The swizzle and the negation passed here have no effect: the sampler's token is 0xA0E40800,
    // with the identity swizzle and no modifier.
    pixel->EmitSrc9('t', 0, kXXXX, true);
    pixel->EmitDst9('s', 0, 0);
    // Undeclared registers read the map's default, token 0 (r0); a saturated mov to oC0.
    pixel->EmitOp9(GetLevel9Opcode(kDXBCOpMov), true);
    // Level 9 keeps saturation in the destination token, not in the opcode. The flag given to
    // EmitOp9 therefore shows up here, as the 0x00100000 in 0x801F0800.
    pixel->EmitDst9('o', 0, 15);
    // The negation survives the fallback to r0: 0x81E40000 is r0 with the negate modifier.
    pixel->EmitSrc9('v', 7, kDXBCSwizzleXYZW, true);
    pixel->EmitOp9(GetLevel9Opcode(kDXBCOpAdd), false);
    pixel->EmitDst9('r', 0, 1);
    pixel->EmitSrc9('o', 5, kDXBCSwizzleXYZW, false);
    Built built(pixel);
    EXPECT_EQ(built.Level9Program(),
              (std::vector<UInt32>{0xFFFF0201, 0x0200001F, 0x80000000, 0xB00F0000, 0x0200001F,
                                   0x80000000, 0xB0030001, 0x0200001F, 0x90000000, 0xA00F0800,
                                   0x03000042, 0x800F0001, 0xB0040001, 0xA0E40800, 0x02000001,
                                   0x801F0800, 0x81E40000, 0x02000002, 0x80010000, 0x80E40000}));

    DXBCBuilder* vertex = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    vertex->DeclareInput("POSITION", 0, 0, 4);
    vertex->DeclareInput("NORMAL", 0, 1, 3);
    // Outputs give no declaration in the level-9 program; only the two inputs do. The position
    // gets the register file of its own seen as 0xC0, the others the 0xE0 one.
    vertex->DeclareOutput("SV_POSITION", 0, 0, 4);
    vertex->DeclareOutput("COLOR", 0, 1, 4);
    // The semantic index 3 is not used for the level-9 register: o2 becomes oT2, 0xE0030002.
    vertex->DeclareOutput("TEXCOORD", 3, 2, 2);
    vertex->EmitOp9(GetLevel9Opcode(kDXBCOpMov), false);
    vertex->EmitDst9('o', 2, 3);
    vertex->EmitSrc9('v', 1, kDXBCSwizzleXYZW, false);
    vertex->EmitOp9(GetLevel9Opcode(kDXBCOpMov), false);
    vertex->EmitDst9('o', 1, 15);
    vertex->EmitSrc9('o', 0, kDXBCSwizzleXYZW, false);
    vertex->EmitOp9(GetLevel9Opcode(kDXBCOpMov), false);
    // The letters 'x' and 'y' resolve through the output map here: x0 gives the register of o0 and
    // y1 that of o1.
    vertex->EmitDst9('x', 0, 3);
    vertex->EmitSrc9('y', 1, kDXBCSwizzleXYZW, false);
    // Inputs become texture coordinates by ordinal; outputs other than the position likewise (oT2, oT1).
    EXPECT_EQ(Built(vertex).Level9Program(),
              (std::vector<UInt32>{0xFFFE0201, 0x0200001F, 0x80000005, 0x900F0000, 0x0200001F, 0x80010005,
                                   0x90070001, 0x02000001, 0xE0030002, 0x90E40001, 0x02000001, 0xE00F0001,
                                   0xC0E40000, 0x02000001, 0xC0030000, 0xE0E40001}));
}

TEST(DXBCBuilderTests, Level9ProgramOffsetFollowsSamplers)
{
    for (int type : {kDXBCVertexProgram, kDXBCPixelProgram})
        for (int samplers = 0; samplers <= 3; ++samplers)
        {
            DXBCBuilder* builder = CreateDXBCBuilder(4, 0, type);
            for (int i = 0; i < samplers; ++i)
                builder->DeclareTexture(i, i == 1 ? kDXBCTextureCube : kDXBCTexture3D);
            const std::vector<UInt32> words = Built(builder).Words(kDXBCLevel9);
            // Each sampler adds one word ahead of the program, so a fixed offset would be wrong as
            // soon as a texture is declared. A vertex program with two samplers starts at byte 52
            // + 8 = 60, word 15.
            const UInt32 expected = UInt32((type == kDXBCVertexProgram ? 52 : 48) + 4 * samplers);
            EXPECT_EQ(words[3], expected);
            // Word 0 is the size of the whole chunk data in bytes, while word 2, checked below,
            // counts only the bytes from the version token to the end.
            EXPECT_EQ(words[0], 4 * words.size());
            EXPECT_EQ(words[7], 0x00240000u | UInt32(samplers));
            EXPECT_EQ(words[words[3] / 4], type == kDXBCVertexProgram ? 0xFFFE0201u : 0xFFFF0201u);
            EXPECT_EQ(words[2], 4 * (words.size() - words[3] / 4));
            if (samplers == 3)
            {
                EXPECT_EQ(words[10], 0x00010001u);
            }
        }
}

// ---------------------------------------------------------------------------------------------------
// Parsing malformed containers
// ---------------------------------------------------------------------------------------------------

std::vector<UInt8> BuildSmallPixelShader()
{
    // The malformed cases below depend on this shape: one input, so that the signature has a
    // single element, and a one-token ret as the program's last token. Changing either shifts the
    // places they overwrite.
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
    BothModels both{builder};
    builder->DeclareInput("COLOR", 0, 0, 4);
    builder->DeclareOutput("SV_Target", 0, 0, 4);
    both.Op(kDXBCOpMov);
    both.Dst('o', 0, 15);
    both.Src('v', 0);
    both.Op(kDXBCOpRet);
    return Built(builder).bytes;
}

TEST(DXBCContainerTests, MalformedContainersAreRefused)
{
    const std::vector<UInt8> good = BuildSmallPixelShader();
    // The untouched container has to parse first, or the refusals below would prove nothing about
    // the words they change.
    ASSERT_NE(FindDXBCChunk(good.data(), good.size(), kDXBCProgramSM4), nullptr);
    EXPECT_EQ(FindDXBCChunk(good.data(), good.size(), MakeDXBCFourCC('R', 'D', 'E', 'F')), nullptr);

    // The chunk offset table starts at byte 32 with four bytes per chunk, in the builder's order:
    // input signature at 32, output signature at 36, program at 40.
    const UInt32 isgn = ReadDXBCWord(good.data() + 32), shdr = ReadDXBCWord(good.data() + 40);
    // Skips the chunk's code and size, four bytes each.
    const UInt32 isgnData = isgn + 8, shdrData = shdr + 8;
    const UInt32 shdrTokens = ReadDXBCWord(good.data() + shdrData + 4);
    // Some values are chosen to wrap in 32-bit arithmetic: 0x40000000 chunks times four bytes is
    // 0, and 0xFFFFFFF0 plus a 24-byte element is 8, so a bounds check on the wrapped result would
    // pass. An instruction length of zero would keep a walk over the tokens from advancing. The
    // overrunning ret claims two tokens where one is left.
    struct Case
    {
        const char* what;
        // A byte offset from the start of the container, not a word index.
        size_t at; // word to overwrite
        UInt32 value;
    } cases[] = {
        {"magic", 0, 0x43425845},
        {"total size past the buffer", 24, UInt32(good.size() + 4)},
        {"chunk count past the container", 28, 0x40000000},
        {"chunk offset inside the offset table", 32, 36},
        {"chunk offset past the end", 36, UInt32(good.size() - 4)},
        {"unaligned chunk offset", 32, isgn + 1},
        {"chunk size past the end", isgn + 4, UInt32(good.size())},
        {"element count past the chunk", isgnData, 9},
        {"element table offset past the chunk", isgnData + 4, 0xFFFFFFF0},
        {"name offset past the chunk", isgnData + 8, 0x1000},
        {"program length token 0", shdrData + 4, 0},
        {"program length past the chunk", shdrData + 4, shdrTokens + 1},
        {"zero instruction length", shdrData + 8, 0x00000036},
        {"instruction overrunning the program", shdrData + 4 * (shdrTokens - 1), 0x0200003E},
        {"custom data of length 0", shdrData + 4 * (shdrTokens - 1), 0x00000035},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that one word alone is wrong.
        std::vector<UInt8> bad = good;
        WriteDXBCWord(bad.data() + c.at, c.value);
        EXPECT_EQ(ParseDXBCContainer(bad.data(), bad.size()), nullptr) << c.what;
        // The level-9 chunk comes last and its own content is never altered, so finding nothing
        // shows that one bad part makes the search refuse the whole container.
        EXPECT_EQ(FindDXBCChunk(bad.data(), bad.size(), kDXBCLevel9), nullptr) << c.what;
    }

    // A name that runs into the end of its chunk without its zero.
    std::vector<UInt8> unterminated = good;
    const UInt32 isgnSize = ReadDXBCWord(good.data() + isgn + 4);
    // The names start after the 8-byte header and the single 24-byte element, at 32. Filling from
    // there to the chunk's end overwrites the name's zero and any padding after it.
    std::memset(unterminated.data() + isgnData + 32, 'A', isgnSize - 32);
    EXPECT_EQ(ParseDXBCContainer(unterminated.data(), unterminated.size()), nullptr);
    // Shorter than its header, and cut short of its stated size.
    EXPECT_EQ(ParseDXBCContainer(good.data(), 31), nullptr);
    EXPECT_EQ(ParseDXBCContainer(good.data(), good.size() - 1), nullptr);
    EXPECT_EQ(ParseDXBCContainer(nullptr, 0), nullptr);
}

// Chunks other than the builder's pass through parsing and a rebuild unchanged.
TEST(DXBCContainerTests, RebuildKeepsForeignChunks)
{
    const std::vector<UInt8> good = BuildSmallPixelShader();
    DXBCChunkList* list = ParseDXBCContainer(good.data(), good.size());
    ASSERT_NE(list, nullptr);
    // A whole chunk as it lies in a container: the code, the size 8 in little-endian order, which
    // leaves out these first eight bytes, then the data.
    const UInt8 stat[8 + 8] = {'S', 'T', 'A', 'T', 8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    // A separate vector of chunk pointers, so that one can be inserted without touching the list
    // the parser owns.
    std::vector<const UInt8*> chunks(list->chunks.begin(), list->chunks.end());
    chunks.insert(chunks.begin() + 1, stat);
    dynamic_array<UInt8> rebuilt;
    BuildDXBCContainer(chunks.data(), int(chunks.size()), rebuilt);
    // Freed only after the rebuild, which reads the chunks through the list's pointers.
    FreeDXBCChunkList(list);

    // The extra chunk adds its 8-byte header, 8 bytes of data and a 4-byte entry in the offset
    // table.
    ASSERT_EQ(rebuilt.size(), good.size() + 8 + 8 + 4);
    const UInt8* found = FindDXBCChunk(rebuilt.data(), rebuilt.size(), MakeDXBCFourCC('S', 'T', 'A', 'T'));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::memcmp(found, stat, sizeof(stat)), 0);
    UInt8 digest[16];
    // The added bytes and shifted offsets change the checksummed range, so the rebuild has to
    // compute a new checksum instead of carrying over the old one.
    ComputeDXBCChecksum(rebuilt.data() + 20, rebuilt.size() - 20, digest);
    EXPECT_EQ(std::memcmp(digest, rebuilt.data() + 4, 16), 0);
}

// ---------------------------------------------------------------------------------------------------
// vkd3d-compiler: checks the checksum and translates the program
// ---------------------------------------------------------------------------------------------------

std::vector<UInt8> BuildLitVertexShader()
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    BothModels both{builder};
    builder->DeclareConstantBuffer(0, 63);
    builder->DeclareInput("POSITION", 0, 0, 4);
    builder->DeclareInput("COLOR", 0, 1, 4);
    builder->DeclareInput("TEXCOORD", 0, 2, 2);
    builder->DeclareOutput("COLOR", 0, 0, 4);
    builder->DeclareOutput("TEXCOORD", 0, 1, 2);
    builder->DeclareOutput("SV_POSITION", 0, 2, 4);
    // The position times a matrix stored by columns in c0 to c3. The y column goes first as a
    // plain mul, which gives r0 a value; the mads of the loop then add the x, z and w columns to
    // it and would read an unset register without it.
    both.Op(kDXBCOpMul);
    both.Dst('r', 0, 15);
    both.Src('v', 0, kYYYY);
    both.Src('c', 1);
    for (int column : {0, 2, 3})
    {
        both.Op(kDXBCOpMad);
        both.Dst('r', 0, 15);
        both.Src('c', column);
        both.Src('v', 0, column == 0 ? kXXXX : column == 2 ? kZZZZ : kWWWW);
        both.Src('r', 0);
    }
    both.Op(kDXBCOpMov);
    both.Dst('o', 2, 15);
    both.Src('r', 0);
    // colour = saturate(vertex colour * ambient - 0.25), via an immediate and its level-9 constant
    builder->GetCodeEmitter().EmitOp(kDXBCOpMad, true);
    // The two streams part here, as the operand differs: shader model 4 takes an immediate in the
    // instruction (0xBE800000 is -0.25), while level 9 needs a register that DefineConstant9
    // fills.
    builder->GetCodeEmitter().EmitDst('o', 0, 15);
    builder->GetCodeEmitter().EmitSrc('v', 1, kDXBCSwizzleXYZW, false);
    builder->GetCodeEmitter().EmitSrc('c', 4, kDXBCSwizzleXYZW, false);
    builder->GetCodeEmitter().EmitImm4(0xBE800000, 0xBE800000, 0xBE800000, 0xBE800000);
    builder->EmitOp9(GetLevel9Opcode(kDXBCOpMad), true);
    builder->EmitDst9('o', 0, 15);
    builder->EmitSrc9('v', 1, kDXBCSwizzleXYZW, false);
    builder->EmitSrc9('c', 4, kDXBCSwizzleXYZW, false);
    builder->EmitSrc9('c', builder->DefineConstant9(-0.25f, -0.25f, -0.25f, -0.25f), kDXBCSwizzleXYZW, false);
    both.Op(kDXBCOpMov);
    both.Dst('o', 1, 3);
    both.Src('v', 2, kXYXX);
    both.Op(kDXBCOpRet);
    return Built(builder).bytes;
}

std::vector<UInt8> BuildTexturedPixelShader(int dimension)
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
    BothModels both{builder};
    builder->DeclareOutput("SV_Target", 0, 0, 4);
    builder->DeclareInput("COLOR", 0, 0, 4);
    // The width has to cover what the sample below reads: xy for a 2D texture, and xyz for a cube
    // or volume, whose swizzle 0x24 is x, y, z, x.
    builder->DeclareInput("TEXCOORD", 0, 1, dimension == kDXBCTexture2D ? 2 : 3);
    builder->DeclareTexture(0, dimension);
    builder->DeclareConstantBuffer(0, 10);
    both.Op(kDXBCOpSample);
    both.Dst('r', 1, 15);
    both.Src('v', 1, dimension == kDXBCTexture2D ? kXYXX : 0x24);
    both.Src('t', 0);
    // The sampler is an operand of its own only in the shader-model-4 form. The level-9 emitter
    // writes nothing for it, so the same call serves both.
    both.Dst('s', 0, 0);
    both.Op(kDXBCOpMul);
    both.Dst('r', 0, 15);
    both.Src('r', 1);
    both.Src('v', 0);
    both.Op(kDXBCOpAdd);
    // The mask 7 limits the subtraction of c2 (an add with a negated source) to the colour, so
    // that the alpha tested below is still texture alpha times vertex alpha.
    both.Dst('r', 0, 7);
    both.Src('r', 0);
    both.Src('c', 2, kDXBCSwizzleXYZW, true);
    // Alpha test: discard where alpha < reference (cb0[8]).
    builder->GetCodeEmitter().EmitOp(kDXBCOpLt, false);
    // The result may overwrite r1.x, because the mul above was the last to need the texel there.
    builder->GetCodeEmitter().EmitDst('r', 1, 1);
    builder->GetCodeEmitter().EmitSrc('r', 0, kWWWW, false);
    builder->GetCodeEmitter().EmitSrc('c', 8, kXXXX, false);
    builder->GetCodeEmitter().EmitOp(kDXBCOpDiscard, false);
    builder->GetCodeEmitter().EmitDst('r', 1, 15);
    builder->EmitOp9(GetLevel9Opcode(kDXBCOpDiscard), false);
    builder->EmitDst9('r', 1, 15);
    both.Op(kDXBCOpMov);
    both.Dst('o', 0, 15);
    both.Src('r', 0);
    both.Op(kDXBCOpRet);
    return Built(builder).bytes;
}

TEST(Vkd3dCompilerTests, AcceptsBuiltContainersAndRejectsBrokenOnes)
{
    // A missing tool fails the test instead of skipping it, so the containers cannot go unchecked
    // unnoticed.
    ASSERT_TRUE(Vkd3dCompilerFolder::IsInstalled()) << "vkd3d-compiler is not installed";
    Vkd3dCompilerFolder folder;
    ASSERT_TRUE(folder.IsReady());
    folder.Write("vertex", BuildLitVertexShader());
    folder.Write("pixel2d", BuildTexturedPixelShader(kDXBCTexture2D));
    folder.Write("pixelcube", BuildTexturedPixelShader(kDXBCTextureCube));
    folder.Write("pixel3d", BuildTexturedPixelShader(kDXBCTexture3D));
    folder.Write("doublingkernel", BuildDoublingKernel());
    std::vector<UInt8> corrupted = BuildSmallPixelShader();
    // Byte 9 is inside the stored checksum (bytes 4 to 19), so the content stays valid and only
    // the checksum disagrees with it.
    corrupted[9] ^= 1;
    folder.Write("badchecksum", corrupted);
    // An opcode no shader model has, under a correct checksum: the program itself is read.
    std::vector<UInt8> unknownOpcode = BuildSmallPixelShader();
    const UInt32 program = ReadDXBCWord(unknownOpcode.data() + 40) + 8;
    const UInt32 length = ReadDXBCWord(unknownOpcode.data() + program + 4);
    // Replaces the closing ret with another one-token instruction: the length stays 1, so the
    // program is still well formed apart from the opcode 0x7FF.
    WriteDXBCWord(unknownOpcode.data() + program + 4 * (length - 1), 0x010007FF);
    // Written back in place over bytes 4 to 19, outside the range it covers. Without it the
    // container would be refused for its checksum, and the opcode would prove nothing.
    ComputeDXBCChecksum(unknownOpcode.data() + 20, unknownOpcode.size() - 20, unknownOpcode.data() + 4);
    folder.Write("unknownopcode", unknownOpcode);
    // The exact list checks both directions: the two broken containers are refused, and a valid
    // one that was refused would add its name and fail the comparison.
    EXPECT_EQ(folder.Rejected(), "badchecksum\nunknownopcode\n");
}
} // namespace
