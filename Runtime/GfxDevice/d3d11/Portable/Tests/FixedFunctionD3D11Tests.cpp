// Fixed-function shader generation: golden listings of the smallest programs (through a small
// shader-model-4 disassembler kept here), the constant-buffer layout, the cache key, and the state table
// with a random sample of the state matrix, whose containers vkd3d-compiler accepts (checksum and program
// translation).
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"
#include "Runtime/GfxDevice/d3d11/Portable/FixedFunctionD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/FixedFunctionStateTableD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/Vkd3dCompilerFolder.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Turns a stored name id back into text by setting the index of a temporary FastPropertyName. The
// temporary is gone when the caller reads the result, so the text must live outside it.
const char* FastPropertyNameText(int id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}

// Copies the bits instead of casting the pointer, which would break the aliasing rules. The %g
// format drops trailing zeros, so 0x40800000 prints as 4 and 0xBF000000 as -0.5; the golden
// listings depend on that spelling.
std::string FormatFloat(UInt32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// A linear search over the opcodes the listings are expected to hold. Another opcode prints as a
// question mark, so it shows up as a text difference instead of stopping the disassembly. The nz
// in discard_nz is fixed text and is not decoded from the token.
const char* OpcodeName(UInt32 opcode)
{
    static const struct
    {
        UInt32 opcode;
        const char* name;
    } kNames[] = {{0, "add"},
                  {1, "and"},
                  {13, "discard_nz"},
                  {14, "div"},
                  {16, "dp3"},
                  {17, "dp4"},
                  {24, "eq"},
                  {25, "exp"},
                  {29, "ge"},
                  {47, "log"},
                  {49, "lt"},
                  {50, "mad"},
                  {51, "min"},
                  {52, "max"},
                  {54, "mov"},
                  {55, "movc"},
                  {56, "mul"},
                  {57, "ne"},
                  {62, "ret"},
                  {68, "rsq"},
                  {69, "sample"},
                  {88, "dcl_resource"},
                  {89, "dcl_constantbuffer"},
                  {90, "dcl_sampler"},
                  {95, "dcl_input"},
                  {98, "dcl_input_ps"},
                  {101, "dcl_output"},
                  {103, "dcl_output_siv"},
                  {104, "dcl_temps"},
                  {129, "rcp"}};
    for (const auto& entry : kNames)
        if (entry.opcode == opcode)
            return entry.name;
    return "?";
}

// One operand at tokens[at], advancing at.
std::string Operand(const std::vector<UInt32>& tokens, size_t& at)
{
    // The first dword describes the operand; what follows depends on it: an optional modifier
    // dword, then either immediate values or one or two register indices. The position must end up
    // just past all of them, because the caller reads the next operand from there.
    const UInt32 token = tokens[at++];
    std::string prefix;
    // The top bit announces a modifier dword. It is consumed whatever it holds, but only 0x41,
    // plain negation, changes the text.
    if (token & 0x80000000)
    {
        if (tokens[at++] == 0x41)
            prefix = "-";
    }
    // Example: 0x00100E46 splits into components 2, mode 1, select 0xE4, type 0 and dimension 1.
    // With a following index dword of 0 that prints as r0.xyzw.
    const UInt32 components = token & 3, mode = (token >> 2) & 3, select = (token >> 4) & 0xFF,
                 type = (token >> 12) & 0xFF, dimension = (token >> 20) & 3;
    // Immediates carry their values in place of a register index: four floats when the component
    // field is 2, otherwise one. This is why the listings show both l(4,4,4,4) and l(1).
    if (type == 4)
    {
        std::string text = "l(";
        for (UInt32 i = 0; i < (components == 2 ? 4u : 1u); ++i)
            text += (i ? "," : "") + FormatFloat(tokens[at++]);
        return prefix + text + ")";
    }
    // Indexed by the register type field. The bound check before the lookup matters, since the
    // field can hold values up to 255 and the array ends at 8, the constant buffer.
    static const char* const kLetters[9] = {"r", "v", "o", "?", "l", "?", "s", "t", "cb"};
    std::string text = prefix + (type < 9 ? kLetters[type] : "?") + std::to_string(tokens[at++]);
    // A second index is the register inside a constant buffer: slot 0 and register 8 print as
    // cb0[8]. In the buffer's declaration the same place holds the register count, as in cb0[79].
    if (dimension == 2)
        text += "[" + std::to_string(tokens[at++]) + "]";
    // Operands without four components, or with an empty mask, get no suffix; samplers such as s0
    // come out bare this way.
    if (components == 2 && !(mode == 0 && select == 0))
    {
        text += ".";
        static const char kXYZW[] = "xyzw";
        // A mask has one bit per component, so 0x7 prints xyz. The other modes are read as a
        // swizzle with two bits per component, lowest pair first, so 0xE4 prints xyzw and 0x00
        // prints xxxx.
        if (mode == 0)
        {
            for (int i = 0; i < 4; ++i)
                if (select & (1u << i))
                    text += kXYZW[i];
        }
        else
            for (int i = 0; i < 4; ++i)
                text += kXYZW[(select >> (2 * i)) & 3];
    }
    return text;
}

// The SHDR program as text, one instruction or declaration a line.
std::string Disassemble(const std::vector<UInt8>& container)
{
    // Looks only for the shader model 4 program chunk. The placeholder text makes a comparison
    // fail with a readable message when there is none.
    const UInt8* chunk = FindDXBCChunk(container.data(), container.size(), kDXBCProgramSM4);
    if (chunk == nullptr)
        return "<no program>";
    // The words are copied out because the chunk is only a byte pointer, with no promise of
    // alignment for 32-bit reads.
    std::vector<UInt32> tokens(GetDXBCChunkDataSize(chunk) / 4);
    std::memcpy(tokens.data(), GetDXBCChunkData(chunk), 4 * tokens.size());
    std::string text;
    // Skips the version word and the length word that head every program.
    size_t at = 2;
    while (at < tokens.size())
    {
        const UInt32 token = tokens[at];
        const UInt32 opcode = token & 0x7FF;
        // The length in bits 24 to 30 includes the opcode token itself, so the end is taken before
        // the position moves. The loop needs a length of at least 1, because the position is set
        // to this end after each instruction.
        const size_t end = at + ((token >> 24) & 0x7F);
        ++at;
        text += OpcodeName(opcode);
        if (token & 0x2000)
            text += "_sat";
        // The last dword of these two declarations is a plain number. Read as an operand it would
        // be taken apart into register fields and would swallow the token after it.
        const bool rawLast = opcode == 103 || opcode == 88; // system value, return type
        for (bool first = true; at < end; first = false)
        {
            text += first ? " " : ", ";
            // dcl_temps has just a count and no operand at all, so its dword is printed as a
            // number too.
            if (opcode == 104 || (rawLast && at + 1 == end))
                text += std::to_string(tokens[at++]);
            else
                text += Operand(tokens, at);
        }
        text += "\n";
        // Continues from the declared length and not from where operand decoding stopped, so one
        // oddly decoded instruction cannot shift the rest of the listing.
        at = end;
    }
    return text;
}

// Signature element names with their semantic index, in order.
std::string Signature(const std::vector<UInt8>& container, UInt32 fourCC)
{
    // The chunk data starts with the element count, and the 24-byte elements begin at byte 8. An
    // element's first word is the offset of its name from the start of the data, its second the
    // semantic index. Each entry ends in a space, so the expected strings do too. The requested
    // chunk has to exist.
    const UInt8* chunk = FindDXBCChunk(container.data(), container.size(), fourCC);
    const UInt8* data = GetDXBCChunkData(chunk);
    std::string text;
    for (UInt32 i = 0; i < ReadDXBCWord(data); ++i)
    {
        const UInt8* element = data + 8 + 24 * i;
        text += std::string(reinterpret_cast<const char*>(data + ReadDXBCWord(element))) +
                std::to_string(ReadDXBCWord(element + 4)) + " ";
    }
    return text;
}

// Runs both generators on one state and keeps the results together: the byte code, each stage's
// bindings and buffer description, and the matrix offsets, which come from the vertex generator
// alone. A program that could not be generated is left as an empty vector, which the tests check
// before using the pair.
struct Pair
{
    FixedFunctionParamsD3D11 vertexParams, pixelParams;
    BuiltinShaderParamIndices matrices;
    std::vector<UInt8> vertex, pixel;

    explicit Pair(const FixedFunctionStateD3D11& state)
    {
        size_t size = 0;
        UInt8* bytes = GenerateFixedFunctionVertexShader(state, vertexParams, matrices, size);
        if (bytes != nullptr)
            vertex.assign(bytes, bytes + size);
        // The generators hand over a buffer that is released with free, so the bytes are copied
        // into the vector first. Freeing null does nothing, so the failure path needs no branch.
        std::free(bytes);
        bytes = GenerateFixedFunctionPixelShader(state, pixelParams, size);
        if (bytes != nullptr)
            pixel.assign(bytes, bytes + size);
        std::free(bytes);
    }
};

// Matches whole lines only, by looking for the text between two newlines. The newline put in front
// lets the first line match as well; the last one matches because Disassemble ends every line with
// a newline. A mov_sat line therefore never passes for a mov line.
bool HasLine(const std::string& listing, const std::string& line)
{
    return ("\n" + listing).find("\n" + line + "\n") != std::string::npos;
}

using namespace ff_state_table;

// The position times the matrix in c0 to c3, built column by column: y times c1, then x times c0,
// z times c2 and w times c3 added on. The listings begin it only after the colour output is
// written, so r0 can be reused.
const char* const kPosition = "mul r0.xyzw, v0.yyyy, cb0[1].xyzw\n"
                              "mad r0.xyzw, cb0[0].xyzw, v0.xxxx, r0.xyzw\n"
                              "mad r0.xyzw, cb0[2].xyzw, v0.zzzz, r0.xyzw\n"
                              "mad r0.xyzw, cb0[3].xyzw, v0.wwww, r0.xyzw\n";

// ---------------------------------------------------------------------------------------------------

TEST(FixedFunctionD3D11Tests, SmallestStatesEqualGoldenListings)
{
    // The default state has no lighting, texture stages, fog or alpha test, so only position and
    // colour pass through.
    FixedFunctionStateD3D11 state;
    Pair plain(state);
    EXPECT_EQ(Disassemble(plain.vertex), std::string("dcl_constantbuffer cb0[79]\n"
                                                     "dcl_input v0.xyzw\n"
                                                     "dcl_input v1.xyzw\n"
                                                     "dcl_output o0.xyzw\n"
                                                     "dcl_output_siv o1.xyzw, 1\n"
                                                     "dcl_temps 1\n"
                                                     "mov_sat o0.xyzw, v1.xyzw\n") +
                                             kPosition + "mov o1.xyzw, r0.xyzw\nret\n");
    EXPECT_EQ(Signature(plain.vertex, kDXBCInputSignature), "POSITION0 COLOR0 ");
    EXPECT_EQ(Signature(plain.vertex, kDXBCOutputSignature), "COLOR0 SV_POSITION0 ");
    // The matrix is not among the vector bindings; it is reported through the matrices, where 0 is
    // its byte offset and -1 marks a matrix the program does not use.
    EXPECT_TRUE(plain.vertexParams.bindings.empty());
    EXPECT_EQ(plain.matrices.mat[kShaderInstanceMatMVP].gpuIndex, 0);
    EXPECT_EQ(plain.matrices.mat[kShaderInstanceMatMV].gpuIndex, -1);
    // The 79 declared registers of 16 bytes each. The buffer keeps its full size even though this
    // program reads only c0 to c3.
    EXPECT_EQ(plain.vertexParams.constantBufferSize, 1264);
    EXPECT_STREQ(FastPropertyNameText(plain.vertexParams.constantBufferName), "ZeltaFFVertex");

    EXPECT_EQ(Disassemble(plain.pixel), "dcl_input_ps v0.xyzw\n"
                                        "dcl_output o0.xyzw\n"
                                        "dcl_temps 1\n"
                                        "mov r0.xyzw, v0.xyzw\n"
                                        "mov o0.xyzw, r0.xyzw\n"
                                        "ret\n");
    // Ten registers of 16 bytes. The size is reported although this pixel program reads no
    // constant and declares no buffer.
    EXPECT_EQ(plain.pixelParams.constantBufferSize, 160);
    EXPECT_STREQ(FastPropertyNameText(plain.pixelParams.constantBufferName), "ZeltaFFPixel");

    // The constant colour instead of a vertex colour.
    state.noVertexColor = true;
    Pair constant(state);
    EXPECT_TRUE(HasLine(Disassemble(constant.vertex), "mov_sat o0.xyzw, cb0[8].xyzw"));
    EXPECT_EQ(Signature(constant.vertex, kDXBCInputSignature), "POSITION0 ");
    // Asserted, not just expected, because the next lines index the first element. Offset 128 is
    // register c8 at 16 bytes per register, the one read in the listing.
    ASSERT_EQ(constant.vertexParams.bindings.size(), 1u);
    EXPECT_EQ(constant.vertexParams.bindings[0].builtinIndex, int(kShaderVecFFColor));
    EXPECT_EQ(constant.vertexParams.bindings[0].offset, 128);
}

// With no light to add, the colour is one mad: material ambient c43 times light-model ambient c9
// plus emission c45, while alpha comes from diffuse c42. These registers are the byte offsets
// divided by 16, for example 688 / 16 = 43.
TEST(FixedFunctionD3D11Tests, ZeroLightsGiveAmbientTimesLightModelPlusEmissionWithDiffuseAlpha)
{
    FixedFunctionStateD3D11 state;
    state.lightingEnabled = true;
    state.noVertexColor = true;
    Pair lit(state);
    EXPECT_EQ(Disassemble(lit.vertex), std::string("dcl_constantbuffer cb0[79]\n"
                                                   "dcl_input v0.xyzw\n"
                                                   "dcl_output o0.xyzw\n"
                                                   "dcl_output_siv o1.xyzw, 1\n"
                                                   "dcl_temps 1\n"
                                                   "mad r0.xyz, cb0[43].xyzx, cb0[9].xyzx, cb0[45].xyzx\n"
                                                   "mov r0.w, cb0[42].wwww\n"
                                                   "mov_sat o0.xyzw, r0.xyzw\n") +
                                           kPosition + "mov o1.xyzw, r0.xyzw\nret\n");
    // _glesFFColor, then light-model ambient and the material, in this order.
    const int expected[][2] = {{int(kShaderVecFFColor), 128},       {int(kShaderVecLightModelAmbient), 144},
                               {int(kShaderVecFFMatAmbient), 688},  {int(kShaderVecFFMatDiffuse), 672},
                               {int(kShaderVecFFMatSpecular), 704}, {int(kShaderVecFFMatEmission), 720}};
    // Six vectors are bound although the listing reads only four of them: the colour at 128 and
    // the specular at 704 are bound whether or not the program uses them.
    ASSERT_EQ(lit.vertexParams.bindings.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(lit.vertexParams.bindings[i].builtinIndex, expected[i][0]) << i;
        EXPECT_EQ(lit.vertexParams.bindings[i].offset, expected[i][1]) << i;
    }

    // Colour material: 1 takes the emission from the vertex colour, 2 the ambient and diffuse; others none.
    const struct
    {
        int mode;
        const char* mad;
        const char* alpha;
    } kModes[] = {{1, "mad r0.xyz, cb0[43].xyzx, cb0[9].xyzx, v1.xyzx", "mov r0.w, cb0[42].wwww"},
                  {2, "mad r0.xyz, v1.xyzx, cb0[9].xyzx, cb0[45].xyzx", "mov r0.w, v1.wwww"},
                  {3, "mad r0.xyz, cb0[43].xyzx, cb0[9].xyzx, cb0[45].xyzx", "mov r0.w, cb0[42].wwww"}};
    // The vertex colour has to be present again, since modes 1 and 2 read it from v1.
    state.noVertexColor = false;
    for (const auto& mode : kModes)
    {
        // Only the mode changes between passes. Mode 3 must give the same two lines as lighting
        // without any colour material.
        state.colorMaterialMode = mode.mode;
        const std::string listing = Disassemble(Pair(state).vertex);
        EXPECT_TRUE(HasLine(listing, mode.mad)) << mode.mode << "\n" << listing;
        EXPECT_TRUE(HasLine(listing, mode.alpha)) << mode.mode << "\n" << listing;
    }
}

// Every binding and matrix of the largest state lies inside its buffer, texture matrix i at c46 + 4i
// and the fog parameters after the eighth; the programs read no register past the buffers.
TEST(FixedFunctionD3D11Tests, LargestStateStaysInsideBothBuffers)
{
    FixedFunctionStateD3D11 state;
    state.lightingEnabled = state.specularEnabled = true;
    state.lightCount = 8;
    state.stageCount = 8;
    state.alphaTestFunction = 6;
    state.fogMode = 3;
    for (int i = 0; i < 8; ++i)
    {
        // Runs through the values 8 to 12 and starts over, so stages 0 to 7 get 8, 9, 10, 11, 12,
        // 8, 9, 10.
        state.SetTexGen(i, 8 + (i % 5));
        state.colorCombiners[i] = Combiner(1, kTexture, kConstant);
        state.alphaCombiners[i] = Combiner(2, kPrevious | kAlpha, kConstant | kAlpha);
    }
    Pair pair(state);
    ASSERT_FALSE(pair.vertex.empty());
    ASSERT_FALSE(pair.pixel.empty());
    // Byte 736 is c46, and a matrix takes four registers, 64 bytes. The eighth starts at 1184 and
    // ends at 1248, exactly where the fog parameters begin; their 16 bytes end the buffer at 1264.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pair.matrices.mat[kShaderInstanceMatTexture0 + i].gpuIndex, 736 + 64 * i);
    for (const BuiltinParamBinding& binding : pair.vertexParams.bindings)
        EXPECT_LE(binding.offset + binding.size, 1264) << binding.builtinIndex;
    for (const BuiltinParamBinding& binding : pair.pixelParams.bindings)
        EXPECT_LE(binding.offset + binding.size, 160) << binding.builtinIndex;
    // Goes over all matrices, used or not. An unused one has offset -1 and passes with 63.
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
        EXPECT_LE(pair.matrices.mat[i].gpuIndex + 64, 1264);
    // Ten outputs before it: the fog output is left out, so the fog parameters are not bound.
    EXPECT_EQ(Signature(pair.vertex, kDXBCOutputSignature).find("FOG"), std::string::npos);

    // With room for it, the fog parameters sit at c78.
    state.stageCount = 5;
    state.specularEnabled = false;
    Pair fogged(state);
    // Stays false when the binding is missing and also when it sits at another offset, so one
    // check afterwards covers both.
    bool fogBound = false;
    for (const BuiltinParamBinding& binding : fogged.vertexParams.bindings)
        if (binding.builtinIndex == int(kShaderVecGLESFogParams))
            fogBound = binding.offset == 1248;
    EXPECT_TRUE(fogBound);
    EXPECT_TRUE(HasLine(Disassemble(fogged.vertex), "mul r4.x, r4.xxxx, cb0[78].xxxx"))
        << Disassemble(fogged.vertex);

    for (const std::vector<UInt8>* code : {&pair.vertex, &pair.pixel, &fogged.vertex, &fogged.pixel})
    {
        const std::string listing = Disassemble(*code);
        // The vertex buffer has 79 registers and the pixel buffer 10, so the valid numbers end at
        // 78 and 9. The program kind is told by the address of its vector.
        const int limit = code == &pair.vertex || code == &fogged.vertex ? 79 : 10;
        // Registers read (the declaration names the size itself).
        for (size_t at = listing.find("cb0["); at != std::string::npos; at = listing.find("cb0[", at + 1))
        {
            // In the declaration the bracket holds the register count, 79, which would fail the
            // check below. The text compared is 19 characters long, so every match needs at least
            // that many characters before it; a declaration on the first line has exactly 19.
            if (listing.compare(at - 19, 19, "dcl_constantbuffer ") != 0)
            {
                // Skips the four characters of cb0[ and lets atoi stop at the closing bracket.
                EXPECT_LT(std::atoi(listing.c_str() + at + 4), limit);
            }
        }
    }
}

// Returns the level 9 chunk as 32-bit words, so a byte offset stored in it has to be divided by 4
// before it is used as an index. The container must have such a chunk.
std::vector<UInt32> Level9Words(const std::vector<UInt8>& container)
{
    const UInt8* chunk = FindDXBCChunk(container.data(), container.size(), kDXBCLevel9);
    std::vector<UInt32> words(GetDXBCChunkDataSize(chunk) / 4);
    std::memcpy(words.data(), GetDXBCChunkData(chunk), 4 * words.size());
    return words;
}

// In level 9 the whole vertex buffer is mapped (c0..c78), so the runtime's position adjustment moves to
// c79 and the program's own constants start at c80.
TEST(FixedFunctionD3D11Tests, Level9VertexProgramMapsTheWholeBuffer)
{
    FixedFunctionStateD3D11 state;
    state.fogMode = 2;
    state.stageCount = 6;
    state.lightingEnabled = true;
    state.lightCount = 1;
    state.SetTexGen(5, 8); // sphere map: immediates
    const std::vector<UInt32> words = Level9Words(Pair(state).vertex);
    // The sampler count is in the low half of this word. Each sampler entry takes 4 bytes ahead of
    // the constant mapping, so the positions below move by one word per sampler.
    const UInt32 samplers = words[7] & 0xFFFF;
    const size_t mapping = (36 + 4 * samplers) / 4;
    EXPECT_EQ(words[mapping + 1], 79u);
    EXPECT_EQ(words[(48 + 4 * samplers) / 4], 79u << 16);
    // Word 3 holds the byte offset of the shader code within the chunk.
    const std::vector<UInt32> program(words.begin() + words[3] / 4, words.end());
    int definitions = 0;
    // Walks the constant definitions that directly follow the version token. Each takes six words:
    // the instruction token, the destination and four floats. The low 11 bits of the destination
    // are the register number, which must lie above c79. The walk ends at the first other
    // instruction.
    for (size_t i = 1; i + 1 < program.size() && program[i] == 0x05000051; i += 6, ++definitions)
        EXPECT_GE(program[i + 1] & 0x7FF, 80u);
    // Without this the test would also pass if the loop had found no definition to check.
    EXPECT_GT(definitions, 0);
    // mad o.xy, r0.wwww, c79, r0
    EXPECT_NE(std::find(program.begin(), program.end(), 0xA0E4004Fu), program.end());
}

// Global because the log callback has no parameter through which a test could pass its own
// counter. A test has to reset it before counting.
int s_PairErrors = 0;
void CountPairErrors(const char* message, const char*, LogType)
{
    if (std::strstr(message, "Failed to create fixed function shader pair") != nullptr)
        ++s_PairErrors;
}

// A state with nine stages or nine lights still gets a cache entry, but an invalid one. The error
// is logged when the pair is generated, so counting messages shows how often generation was tried.
TEST(FixedFunctionD3D11Tests, MoreThanEightStagesOrLightsAreRefused)
{
    EXPECT_TRUE(AcceptsFixedFunctionStageCountD3D11(8));
    EXPECT_FALSE(AcceptsFixedFunctionStageCountD3D11(9));
    EXPECT_FALSE(AcceptsFixedFunctionStageCountD3D11(-1));

    RegisterLogCallback(CountPairErrors, true);
    s_PairErrors = 0;
    FixedFunctionProgramCacheD3D11 cache;
    FixedFunctionStateD3D11 stages;
    stages.stageCount = 9;
    FixedFunctionStateD3D11 lights;
    lights.lightingEnabled = true;
    lights.lightCount = 9;
    for (const FixedFunctionStateD3D11& state : {stages, lights})
    {
        FixedFunctionProgramD3D11& pair = cache.GetFixedFunctionProgram(state);
        EXPECT_FALSE(pair.IsValid());
        // The second request must return the same object, which shows that a failed pair is
        // remembered like a good one.
        EXPECT_EQ(&cache.GetFixedFunctionProgram(state), &pair); // stays cached, generated once
    }
    RegisterLogCallback(nullptr, true);
    // Two states requested twice each make four requests but two errors; generating again on each
    // request would give four.
    EXPECT_EQ(s_PairErrors, 2);
}

// The cache must treat states as equal when they differ only in stages that are not in use, and as
// different when a used stage changes. Addresses are compared because the cache hands out
// references to its own entries.
TEST(FixedFunctionD3D11Tests, UnusedStagesShareAPairAndASetIsDeclaredOnce)
{
    FixedFunctionStateD3D11 a;
    a.stageCount = 2;
    a.colorCombiners[0] = a.alphaCombiners[0] = Combiner(1, kTexture, kPrevious);
    a.colorCombiners[1] = a.alphaCombiners[1] = Combiner(1, kTexture, kPrevious);
    FixedFunctionStateD3D11 b = a;
    // Everything changed from here to the first lookup belongs to stages 2 to 5, while only stages
    // 0 and 1 are in use. The masks have one bit per stage: 0x8 is stage 3, 0x10 stage 4 and 0x4
    // stage 2.
    b.colorCombiners[2] = Combiner(2, kConstant, kTexture);
    b.alphaCombiners[5] = 7;
    b.SetTexGen(3, 11);
    b.cubeStageMask = 0x8;
    b.volumeStageMask = 0x10;
    b.projectedStageMask = 0x4;
    FixedFunctionProgramCacheD3D11 cache;
    EXPECT_EQ(&cache.GetFixedFunctionProgram(a), &cache.GetFixedFunctionProgram(b));
    EXPECT_EQ(cache.GetCount(), 1u);
    b.colorCombiners[1] = Combiner(2, kTexture, kPrevious); // a used stage
    EXPECT_NE(&cache.GetFixedFunctionProgram(a), &cache.GetFixedFunctionProgram(b));
    // Starts again from the first state, so the cube mask bit of stage 1 is the only difference.
    // It makes the third entry, after the original and the one with the changed combiner.
    b = a;
    b.cubeStageMask = 0x2;
    EXPECT_NE(&cache.GetFixedFunctionProgram(a), &cache.GetFixedFunctionProgram(b));
    EXPECT_EQ(cache.GetCount(), 3u);

    // Both stages read set 0: one input; a third stage on set 1 adds one.
    Pair shared(a);
    // Inputs are counted by coordinate set, outputs by stage: two stages on set 0 share one input
    // but write two outputs.
    EXPECT_EQ(Signature(shared.vertex, kDXBCInputSignature), "POSITION0 COLOR0 TEXCOORD0 ");
    EXPECT_EQ(Signature(shared.vertex, kDXBCOutputSignature), "COLOR0 TEXCOORD0 TEXCOORD1 SV_POSITION0 ");
    a.stageCount = 3;
    a.SetTexGen(2, 1);
    EXPECT_EQ(Signature(Pair(a).vertex, kDXBCInputSignature), "POSITION0 COLOR0 TEXCOORD0 TEXCOORD1 ");
}

TEST(FixedFunctionD3D11Tests, DecodesCombinerWords)
{
    // A combiner with two sources must decode with source kind and operand 0 in the third slot.
    const TextureCombinerD3D11 two =
        DecodeTextureCombiner(Combiner(3, kTexture | kOneMinusAlpha, kConstant, 2));
    EXPECT_EQ(two.operation, 3);
    EXPECT_EQ(two.sourceKinds[0], 1);
    EXPECT_EQ(two.operands[0], 3);
    EXPECT_EQ(two.sourceKinds[1], 2);
    EXPECT_EQ(two.operands[1], 0);
    EXPECT_EQ(two.sourceKinds[2], 0);
    EXPECT_EQ(two.operands[2], 0);
    EXPECT_EQ(two.scale, 2);
    // The packed index does not follow the order of the operation numbers: 2 decodes to 10 and 3
    // to 9.
    const int kOperations[4] = {5, 8, 10, 9};
    for (int index = 0; index < 4; ++index)
        for (int selector = 0; selector < 4; ++selector)
        {
            const TextureCombinerD3D11 three = DecodeTextureCombiner(
                Combiner3(index, kPrimary, kPrevious | kOneMinusColor, kTexture, selector, 4));
            EXPECT_EQ(three.operation, kOperations[index]);
            EXPECT_EQ(three.sourceKinds[0], 3);
            EXPECT_EQ(three.operands[1], 2);
            EXPECT_EQ(three.sourceKinds[2], 1);
            // The selector of the third source gives the odd operand numbers: 0, 1, 2, 3 become 1,
            // 3, 5, 7.
            EXPECT_EQ(three.operands[2], 1 + 2 * selector);
            EXPECT_EQ(three.scale, 4);
        }
}

// The pixel program of one stage (no alpha test, fog or specular) after the sample.
std::string StageListing(UInt32 color, UInt32 alpha, int stage = 0)
{
    // Builds a state in which every stage up to the requested one has the same two combiners, then
    // returns the listing from just after the last stage's sample. The earlier stages are cut
    // away, so the expected texts stay short.
    FixedFunctionStateD3D11 state;
    state.stageCount = stage + 1;
    for (int i = 0; i <= stage; ++i)
    {
        state.colorCombiners[i] = color;
        state.alphaCombiners[i] = alpha;
    }
    const std::string listing = Disassemble(Pair(state).pixel);
    // The texture coordinates start at v1 because v0 is the vertex colour, so stage 0 reads v1 and
    // stage 1 reads v2.
    const std::string sample = "sample r1.xyzw, v" + std::to_string(stage + 1) + ".xyxx, t" +
                               std::to_string(stage) + ".xyzw, s" + std::to_string(stage) + "\n";
    const size_t at = listing.find(sample);
    // When the sample line is missing, the whole listing comes back, so the failed comparison
    // prints the full program.
    return at == std::string::npos ? listing : listing.substr(at + sample.size());
}

// Equal colour and alpha words give one instruction on xyzw; different words give one for xyz and
// one for w. Dot3 shifts both sources by -0.5 and multiplies the sum by 4, so two channels at 1
// add 0.5 * 0.5 * 4 = 1. The lerp is (a - b) * t + b, written as an add and a mad.
TEST(FixedFunctionD3D11Tests, CombinerStages)
{
    // Stage 0's previous is the vertex colour; a later stage's is r0.
    EXPECT_EQ(StageListing(Combiner(1, kTexture, kPrevious), Combiner(1, kTexture, kPrevious)),
              "mul r0.xyzw, r1.xyzw, v0.xyzw\nmov o0.xyzw, r0.xyzw\nret\n");
    EXPECT_EQ(StageListing(Combiner(1, kTexture, kPrevious), Combiner(1, kTexture, kPrevious), 1),
              "mul r0.xyzw, r1.xyzw, r0.xyzw\nmov o0.xyzw, r0.xyzw\nret\n");
    // Dot3 colour writes alpha from source 0; the alpha-only channel of dot3 emits nothing.
    EXPECT_EQ(StageListing(Combiner(6, kTexture, kPrimary), Combiner(0, kTexture, 0)),
              "add r2.xyzw, r1.xyzw, l(-0.5,-0.5,-0.5,-0.5)\n"
              "add r3.xyzw, v0.xyzw, l(-0.5,-0.5,-0.5,-0.5)\n"
              "dp4 r0.xyz, r2.xyzw, r3.xyzw\n"
              "mul r0.xyz, r0.xyzw, l(4,4,4,4)\n"
              "mov r0.w, r1.wwww\n"
              "mov r0.w, r1.xyzw\n"
              "mov o0.xyzw, r0.xyzw\nret\n");
    // At stage 0 the alpha it leaves is the vertex colour's; at a later stage the previous stage's.
    EXPECT_EQ(StageListing(Combiner(0, kTexture, 0), Combiner(7, kTexture, kPrimary)),
              "mov r0.xyz, r1.xyzw\nmov r0.w, v0.wwww\nmov o0.xyzw, r0.xyzw\nret\n");
    EXPECT_EQ(StageListing(Combiner(0, kTexture, 0), Combiner(7, kTexture, kPrimary), 1),
              "mov r0.xyz, r1.xyzw\nmov o0.xyzw, r0.xyzw\nret\n");
    // One minus alpha of the constant colour, lerp by the texture's alpha, scale 4.
    EXPECT_EQ(StageListing(Combiner3(0, kConstant | kOneMinusAlpha, kPrevious, kTexture, 0, 4),
                           Combiner3(0, kConstant | kOneMinusAlpha, kPrevious, kTexture, 0, 4)),
              "add r2.xyzw, -cb0[0].xyzw, l(1)\n"
              "add r3.xyzw, r2.wwww, -v0.xyzw\n"
              "mad r0.xyzw, r3.xyzw, r1.wwww, v0.xyzw\n"
              "mul r0.xyzw, r0.xyzw, l(4,4,4,4)\n"
              "mov o0.xyzw, r0.xyzw\nret\n");
    // A colour-only stage reading one minus alpha writes the w it reads, past the sample in r1 that the
    // alpha combiner reads next.
    EXPECT_EQ(
        StageListing(Combiner(1, kConstant | kOneMinusAlpha, kPrevious), Combiner(0, kTexture | kAlpha, 0)),
        "add r2.xyzw, -cb0[0].xyzw, l(1)\n"
        "mul r0.xyz, r2.wwww, v0.xyzw\n"
        "mov r0.w, r1.wwww\n"
        "mov o0.xyzw, r0.xyzw\nret\n");
    // Scale 2 doubles; an unknown operation writes nothing but still scales.
    EXPECT_EQ(StageListing(Combiner(11, kTexture, 0, 2), Combiner(11, kTexture, 0, 2)),
              "add r0.xyzw, r0.xyzw, r0.xyzw\nmov o0.xyzw, r0.xyzw\nret\n");
}

TEST(FixedFunctionD3D11Tests, AlphaTestAndFog)
{
    FixedFunctionStateD3D11 state;
    // Disabled and always emit nothing and bind no reference; never discards every pixel.
    for (int function : {0, 8})
    {
        state.alphaTestFunction = function;
        Pair pair(state);
        EXPECT_EQ(Disassemble(pair.pixel).find("discard"), std::string::npos);
        EXPECT_TRUE(pair.pixelParams.bindings.empty());
    }
    // Function 1 discards on a constant that is not zero, so no comparison and no reference value
    // are needed.
    state.alphaTestFunction = 1;
    EXPECT_TRUE(HasLine(Disassemble(Pair(state).pixel), "discard_nz l(-1)"));
    // The comparisons are the opposite of the test, because a true result discards the pixel.
    // Function 2 keeps alpha below the reference, so it discards on alpha >= reference: with a
    // reference of 0.5, alpha 0.7 is dropped and 0.3 stays.
    const char* const kComparisons[] = {"ge r1.x, r0.wwww, cb0[8].xxxx", "ne r1.x, r0.wwww, cb0[8].xxxx",
                                        "lt r1.x, cb0[8].xxxx, r0.wwww", "ge r1.x, cb0[8].xxxx, r0.wwww",
                                        "eq r1.x, r0.wwww, cb0[8].xxxx", "lt r1.x, r0.wwww, cb0[8].xxxx"};
    for (int function = 2; function <= 7; ++function)
    {
        state.alphaTestFunction = function;
        Pair pair(state);
        const std::string listing = Disassemble(pair.pixel);
        EXPECT_TRUE(HasLine(listing, kComparisons[function - 2])) << function << "\n" << listing;
        EXPECT_TRUE(HasLine(listing, "discard_nz r1.xyzw")) << function;
        ASSERT_EQ(pair.pixelParams.bindings.size(), 1u);
        // The reference is a single float in the x component of c8, hence 4 bytes at offset 8 * 16
        // = 128.
        EXPECT_EQ(pair.pixelParams.bindings[0].size, 4);
        EXPECT_EQ(pair.pixelParams.bindings[0].offset, 128);
    }

    // Exponential fog scales the distance by c78.y, squared by c78.x; the pixel mixes towards c9.
    state = FixedFunctionStateD3D11();
    // The state was reset just before, so the alpha test left over from the loop does not show up
    // in the fog listings.
    state.fogMode = 2;
    Pair exponential(state);
    const std::string vertex = Disassemble(exponential.vertex);
    EXPECT_TRUE(HasLine(vertex, "mul r1.x, r1.xxxx, cb0[78].yyyy")) << vertex;
    // The exp instruction raises 2 to its operand, so the factor is 2 to the power of minus the
    // scaled distance: 1 at distance 0, falling towards 0. Saturation keeps it within 0 to 1.
    EXPECT_TRUE(HasLine(vertex, "exp_sat o1.x, -r1.xxxx")) << vertex;
    // When the factor in v1.x is 0, the product vanishes and the fog colour in c9 is all that
    // remains.
    EXPECT_TRUE(HasLine(Disassemble(exponential.pixel), "mad r0.xyz, r0.xyzx, v1.xxxx, cb0[9].xyzx"));
    state.fogMode = 3;
    EXPECT_TRUE(HasLine(Disassemble(Pair(state).vertex), "mul r1.x, r1.xxxx, cb0[78].xxxx"));
    state.fogMode = 1;
    // Linear fog is distance * z + w, clamped to 0 to 1. With z = -0.1 and w = 1.5, a distance of
    // 10 gives 0.5.
    EXPECT_TRUE(
        HasLine(Disassemble(Pair(state).vertex), "mad_sat o1.x, r1.xxxx, cb0[78].zzzz, cb0[78].wwww"));
}

// ---------------------------------------------------------------------------------------------------
// vkd3d-compiler over a sample of the state matrix
// ---------------------------------------------------------------------------------------------------

FixedFunctionStateD3D11 RandomState(std::mt19937& random)
{
    // Gives a number from 0 to count - 1, so count must be positive. The engine is captured by
    // reference, so each call moves the caller's sequence on and successive states differ.
    auto pick = [&](int count) { return int(random() % UInt32(count)); };
    // A source word has its kind in the low two bits and the operand choice in the two above, for
    // example 1 | 3 << 2 = 13.
    static const int kOperandsOfSource[] = {0, 1 << 2, 2 << 2, 3 << 2};
    auto source = [&]() { return pick(4) | kOperandsOfSource[pick(4)]; };
    static const int kScales[] = {1, 2, 4};
    auto combiner = [&]()
    {
        // About one combiner in three takes the form with three sources.
        if (pick(3) == 0)
            return Combiner3(pick(4), source(), source(), pick(4), pick(4), kScales[pick(3)]);
        return Combiner(pick(11), source(), source(), kScales[pick(3)]);
    };
    FixedFunctionStateD3D11 state;
    state.lightingEnabled = pick(2) != 0;
    state.specularEnabled = pick(2) != 0;
    // Picks from 0 to 8, both limits included, so the state never goes past the counts that the
    // cache refuses. Lights may be counted while lighting is off, which is a combination worth
    // compiling too.
    state.lightCount = pick(9);
    state.colorMaterialMode = pick(3);
    state.noVertexColor = pick(2) != 0;
    state.stageCount = pick(9);
    state.alphaTestFunction = pick(9);
    state.fogMode = pick(4);
    for (int i = 0; i < state.stageCount; ++i)
    {
        state.SetTexGen(i, pick(13));
        state.colorCombiners[i] = combiner();
        // Half of the stages reuse the colour word for alpha, so both the joined and the split
        // form of the combiner code turn up in the sample.
        state.alphaCombiners[i] = pick(2) ? state.colorCombiners[i] : combiner();
        SetStageSampling(state, i, pick(4));
    }
    return state;
}

// Collects the states first, writes both programs of each into one folder, and asks for the
// verdict once at the end. The test fails, and is not skipped, when the compiler is not installed.
TEST(FixedFunctionD3D11Tests, Vkd3dCompilerAcceptsSampledStateMatrix)
{
    ASSERT_TRUE(Vkd3dCompilerFolder::IsInstalled()) << "vkd3d-compiler is not installed";
    Vkd3dCompilerFolder folder;
    ASSERT_TRUE(folder.IsReady());

    // The state table, the corners of the matrix (each field at its extremes), then random states.
    std::vector<FixedFunctionStateD3D11> states = MakeFixedFunctionStateTable();
    // Two light counts and three stage counts give six states. Stage counts 0, 4 and 8 lead to fog
    // modes 1, 2 and 3; light counts 0 and 8 lead to alpha functions 1 and 2.
    for (int lights = 0; lights <= 8; lights += 8)
        for (int stages = 0; stages <= 8; stages += 4)
        {
            FixedFunctionStateD3D11 state;
            state.lightingEnabled = state.specularEnabled = true;
            state.lightCount = lights;
            state.stageCount = stages;
            state.fogMode = 1 + stages % 3;
            state.alphaTestFunction = 1 + lights % 7;
            for (int i = 0; i < stages; ++i)
            {
                state.SetTexGen(i, 8 + i % 5);
                state.colorCombiners[i] = state.alphaCombiners[i] = Combiner(7, kTexture, kConstant, 4);
            }
            states.push_back(state);
        }
    // The seed is fixed, so repeated runs of the same build test the same states.
    std::mt19937 random(64);
    // 118 is the total, with the table and the six corners included, so a longer table leaves
    // fewer random states.
    while (states.size() < 118)
        states.push_back(RandomState(random));

    int written = 0;
    for (const FixedFunctionStateD3D11& state : states)
    {
        Pair pair(state);
        ASSERT_FALSE(pair.vertex.empty());
        ASSERT_FALSE(pair.pixel.empty());
        // State n is written as files 2n and 2n + 1, vertex before pixel. A rejected file 7 is
        // thus the pixel program of state 3.
        folder.Write(std::to_string(written++), pair.vertex);
        folder.Write(std::to_string(written++), pair.pixel);
    }
    // An empty string means that nothing was turned down; otherwise the failure message shows the
    // returned text.
    EXPECT_EQ(folder.Rejected(), "");
}
} // namespace
