/*
 * Encodes one shader in two token streams, shader model 4 and shader model 2, and packs both with
 * the input and output signatures into a DXBC container. Declaring inputs and outputs records
 * signature elements and at once assigns the level-9 registers that later operand calls look up,
 * so declarations have to come before the instructions using them. An instruction is an opcode
 * call followed by operand calls, which append tokens and raise the length stored in the opcode
 * token. Finish turns the accumulated arrays into four chunks; writing the signatures and counting
 * temporaries still add shader-model-4 declarations, so the program chunk is written after them.
 */
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------------------------------
// Token encodings
// ---------------------------------------------------------------------------------------------------

namespace
{
// Shader-model-4 operand types.
enum
{
    kOperandTemp = 0,
    kOperandInput = 1,
    kOperandOutput = 2,
    kOperandSampler = 6,
    kOperandResource = 7,
    kOperandConstantBuffer = 8,
};

// Shader-model-2 register types.
enum
{
    kLevel9Temp = 0,
    kLevel9Input = 1,
    kLevel9Const = 2,
    kLevel9Texture = 3,
    kLevel9RasterizerOut = 4,
    kLevel9ColorOut = 5,
    kLevel9TexCoordOut = 6,
    kLevel9ColorTarget = 8,
    kLevel9Sampler = 10,
};

// The two length fields count differently: shader model 4 includes the opcode token itself (bits
// 24-30), shader model 2 counts just the tokens after it (bits 24-27). Hence EmitOp starts at 1
// and EmitOp9 at 0.
constexpr UInt32 kSM4LengthShift = 24;
constexpr UInt32 kSM4LengthMask = 0x7F000000;
constexpr UInt32 kLevel9LengthMask = 0x0F000000;
// Follows a source operand token whose top bit is set, ahead of that operand's index.
constexpr UInt32 kExtendedNegate = 0x41;

constexpr UInt32 kLevel9Dcl = 0x0200001F;
constexpr UInt32 kLevel9Def = 0x05000051;
constexpr int kLevel9PositionAdjust = 64; // the position adjustment the runtime fills, past buffer 0
// First register DefineConstant9 hands out in a pixel program. WriteLevel9Chunk maps c0-c9 from
// buffer 0 with a literal 10, so the two numbers have to change together.
constexpr int kFirstPixelConstant9 = 10;

// The register letters: shader-model-4 operand type and shader-model-2 register type. Outputs, and pixel
// inputs, take their level-9 register from the builder's maps instead; a sampler has no shader-model-2
// operand of its own (tex names the sampler through its t operand).
struct RegisterLetter
{
    char letter;
    int operandType;
    int level9Type;
};
// In shader model 4, x, y and r share one set of temporaries: x1 and r1 are the same register
// there, though they are different registers in level 9. Callers must pick indices that don't
// collide.
const RegisterLetter kRegisterLetters[] = {
    {'c', kOperandConstantBuffer, kLevel9Const}, {'o', kOperandOutput, kLevel9Temp},
    {'s', kOperandSampler, kLevel9Temp},         {'t', kOperandResource, kLevel9Sampler},
    {'v', kOperandInput, kLevel9Input},          {'x', kOperandTemp, kLevel9RasterizerOut},
    {'y', kOperandTemp, kLevel9TexCoordOut},
};
const RegisterLetter kTemporaryLetter = {'r', kOperandTemp, kLevel9Temp}; // any other letter

const RegisterLetter& FindRegisterLetter(char letter)
{
    for (const RegisterLetter& entry : kRegisterLetters)
        if (entry.letter == letter)
            return entry;
    return kTemporaryLetter;
}

int GetOperandType(char letter)
{
    return FindRegisterLetter(letter).operandType;
}

int GetLevel9RegisterType(char letter)
{
    return FindRegisterLetter(letter).level9Type;
}

// The type is split: its low three bits at 28-30, the rest at 11-12.
UInt32 MakeLevel9Register(int type, int number)
{
    // Sampler 1 as an example: type 10 is binary 1010, so its low bits give 2 << 28 and its high
    // bit 1 << 11, and the token is 0xA0000801.
    return 0x80000000u | UInt32(type & 7) << 28 | UInt32(type >> 3) << 11 | (UInt32(number) & 0x7FF);
}

UInt32 GetComponentMask(int componentCount)
{
    // Three components give 7 (xyz), four give 15. The range is 1 to 4.
    return (1u << componentCount) - 1;
}

// Output table of the level-9 mapping (exact names); unknown names have no register type of their own.
int FindSemanticValue(const char* name)
{
    // Used for pixel outputs and for vertex outputs whose name contains POSITION. SV_Target with
    // semantic index 1 becomes type 8, number 1: 0x80000801.
    static const struct
    {
        const char* name;
        int type;
    } kSemantics[] = {{"POSITION", kLevel9RasterizerOut}, {"SV_POSITION", kLevel9RasterizerOut},
                      {"FOG", kLevel9RasterizerOut},      {"TEXCOORD", kLevel9TexCoordOut},
                      {"COLOR", kLevel9ColorOut},         {"SV_Target", kLevel9ColorTarget}};
    for (const auto& semantic : kSemantics)
        if (std::strcmp(semantic.name, name) == 0)
            return semantic.type;
    // The same value as kLevel9Temp, so an unlisted name is mapped to a temporary register.
    return 0;
}

bool IsPositionSystemValue(const char* name)
{
    return std::strcmp(name, "SV_POSITION") == 0;
}

// Position of the first element with this name and semantic index.
int FindSignatureOrdinal(const dynamic_array<DXBCSignatureElement>& elements, const char* name,
                         int semanticIndex)
{
    // Both callers append the element before searching, so a match exists. Declaring the same name
    // and index again yields the ordinal of the earlier element.
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].semanticIndex == semanticIndex && std::strcmp(elements[i].name, name) == 0)
            return int(i);
    return int(elements.size());
}

UInt8* AllocateChunk(UInt32 fourCC, size_t dataSize)
{
    // The data bytes are left uninitialised for the caller to fill; the size written in the header
    // excludes the header itself. The builder's destructor frees the chunk.
    UInt8* chunk = static_cast<UInt8*>(ENGINE_MALLOC(kMemGfxDevice, kDXBCChunkHeaderSize + dataSize));
    WriteDXBCWord(chunk, fourCC);
    WriteDXBCWord(chunk + 4, UInt32(dataSize));
    return chunk;
}

void AppendTokens(dynamic_array<UInt32>& to, const dynamic_array<UInt32>& from)
{
    const size_t at = to.size();
    to.resize_uninitialized(at + from.size());
    if (!from.empty())
        std::memcpy(to.data() + at, from.data(), from.size() * sizeof(UInt32));
}
} // namespace

UInt32 GetLevel9Opcode(int opcode)
{
    // The ret entry is the end token of the level-9 program. WriteLevel9Chunk adds none, so the
    // instruction stream has to finish with it.
    static const struct
    {
        int opcode;
        UInt32 level9;
    } kOpcodes[] = {{kDXBCOpAdd, 2},  {kDXBCOpDiscard, 0x41 /* texkill */},
                    {kDXBCOpDp3, 8},  {kDXBCOpDp4, 9},
                    {kDXBCOpExp, 14}, {kDXBCOpFrc, 19},
                    {kDXBCOpGe, 13 /* sge */},
                    {kDXBCOpLog, 15}, {kDXBCOpLt, 12 /* slt */},
                    {kDXBCOpMad, 4},  {kDXBCOpMin, 10},
                    {kDXBCOpMax, 11}, {kDXBCOpMov, 1},
                    {kDXBCOpMul, 5},  {kDXBCOpRet, kLevel9EndToken},
                    {kDXBCOpRsq, 7},  {kDXBCOpSample, 0x42 /* tex */},
                    {kDXBCOpRcp, 6},  {kDXBCOpSinCos, 37}};
    for (const auto& entry : kOpcodes)
        if (entry.opcode == opcode)
            return entry.level9;
    AssertString("DXBC builder: opcode without a level-9 form");
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Shader-model-4 emitter
// ---------------------------------------------------------------------------------------------------

// Each operand token also raises the length of the instruction being built.
void DXBCCodeEmitter::Append(UInt32 token)
{
    // The opcode is found by index, not by pointer, because push_back may move the array. EmitOp
    // must have run first, as the index is -1 until then. A mul with one destination and two
    // register sources goes 1, 3, 5, 7 and ends as 0x07000038.
    tokens->push_back(token);
    (*tokens)[opcodeIndex] += 1u << kSM4LengthShift;
}

void DXBCCodeEmitter::EmitOp(int opcode, bool saturate)
{
    // Starting a new opcode is also what ends the previous instruction; there is no closing call.
    opcodeIndex = int(tokens->size());
    UInt32 token = (UInt32(opcode) & 0x7FF) | 1u << kSM4LengthShift;
    if (saturate)
        token |= 0x2000;
    if (opcode == kDXBCOpDiscard)
        token |= 0x40000; // discard when non-zero
    tokens->push_back(token);
}

void DXBCCodeEmitter::EmitDst(char letter, int index, int mask)
{
    const int type = GetOperandType(letter);
    // A sampler operand has no components (the generators write sample's sampler operand this way).
    const UInt32 components = type == kOperandSampler ? 0 : ((UInt32(mask) & 0xFF) << 4 | 2);
    // Register r3 with mask xyz (7) gives 0x00100072, followed by the index token 3.
    Append(0x00100000 | UInt32(type) << 12 | components);
    Append(UInt32(index));
    // x and y registers count too, since they are temporaries here. Finish declares this many, so
    // a register missed here would lie outside the declared range.
    if (type == kOperandTemp && index + 1 > temporaryCount)
        temporaryCount = index + 1;
}

void DXBCCodeEmitter::EmitNullDst()
{
    Append(0x0000D000); // the null operand type, no components and no index
}

void DXBCCodeEmitter::EmitSrc(char letter, int index, int swizzle, bool negate)
{
    const int type = GetOperandType(letter);
    const bool constantBuffer = type == kOperandConstantBuffer;
    // Constant buffers take two indices, other operands one. Slot 1, element 5, unswizzled (0xE4)
    // gives 0x00208E46, then the index tokens 1 and 5 split from 0x10005.
    UInt32 token = 0x4 | (type == kOperandSampler ? 0 : 2) | UInt32(swizzle & 0xFF) << 4 |
                   UInt32(type) << 12 | (constantBuffer ? 2u : 1u) << 20;
    if (negate)
        token |= 0x80000000;
    // The order is fixed: operand token, negate modifier if announced by the top bit, then the
    // index tokens.
    Append(token);
    if (negate)
        Append(kExtendedNegate);
    if (constantBuffer)
    {
        Append(UInt32(index >> 16));
        Append(UInt32(index) & 0xFFFF);
    }
    else
        Append(UInt32(index));
    // Sources count as well as destinations, so a temporary that is merely read is declared too.
    if (type == kOperandTemp && index + 1 > temporaryCount)
        temporaryCount = index + 1;
}

void DXBCCodeEmitter::EmitImm(UInt32 value)
{
    // Immediates have no register index: the value follows the operand token directly, adding 2 to
    // the instruction's length here and 5 in EmitImm4.
    Append(0x00004001);
    Append(value);
}

void DXBCCodeEmitter::EmitImm4(UInt32 v0, UInt32 v1, UInt32 v2, UInt32 v3)
{
    Append(0x00004002);
    Append(v0);
    Append(v1);
    Append(v2);
    Append(v3);
}

DXBCCodeEmitter* CreateDXBCCodeEmitter(dynamic_array<UInt32>& tokens)
{
    DXBCCodeEmitter* emitter = ENGINE_NEW(DXBCCodeEmitter, kMemGfxDevice);
    // The array is referenced, not copied, so it must outlive the emitter. New instructions go
    // after the tokens already in it.
    emitter->tokens = &tokens;
    emitter->opcodeIndex = -1;
    // Starts at zero even over an array that already holds a program, so it covers just the
    // temporaries named through this emitter.
    emitter->temporaryCount = 0;
    return emitter;
}

void DestroyDXBCCodeEmitter(DXBCCodeEmitter* emitter)
{
    ENGINE_DELETE(emitter, kMemGfxDevice);
}

// ---------------------------------------------------------------------------------------------------
// Builder: declarations and the level-9 stream
// ---------------------------------------------------------------------------------------------------

DXBCBuilder::DXBCBuilder(int major, int minor, int programType)
    : m_Inputs(kMemGfxDevice), m_Outputs(kMemGfxDevice), m_Instructions(kMemGfxDevice),
      m_Declarations(kMemGfxDevice), m_Level9Declarations(kMemGfxDevice), m_Level9Definitions(kMemGfxDevice),
      m_Level9Instructions(kMemGfxDevice),
      m_Version((UInt32((major << 4) | minor) & 0xFF) | UInt32(programType) << 16)
{
    // The builder's own emitter writes straight into m_Instructions, so shader-model-4
    // instructions need no copying before Finish.
    m_Emitter.tokens = &m_Instructions;
    m_Emitter.opcodeIndex = -1;
    m_Emitter.temporaryCount = 0;
}

DXBCBuilder::~DXBCBuilder()
{
    // The pointers stay null until Finish fills them, so a builder destroyed unfinished has no
    // chunks to free.
    for (UInt8*& chunk : m_Chunks)
    {
        if (chunk != nullptr)
            ENGINE_FREE(kMemGfxDevice, chunk);
        chunk = nullptr;
    }
}

DXBCBuilder* CreateDXBCBuilder(int major, int minor, int programType)
{
    return ENGINE_NEW(DXBCBuilder, kMemGfxDevice)(major, minor, programType);
}

void DestroyDXBCBuilder(DXBCBuilder* builder)
{
    ENGINE_DELETE(builder, kMemGfxDevice);
}

std::vector<UInt8> FinishAndDestroyDXBCBuilder(DXBCBuilder* builder)
{
    size_t size = 0;
    UInt8* container = builder->Finish(size);
    // After a failed allocation the container is null and size 0, which makes an empty vector;
    // freeing null below is harmless.
    std::vector<UInt8> bytes(container, container + size);
    // Plain free, because Finish allocates the container with malloc and not with the engine
    // allocator used for the chunks.
    std::free(container);
    DestroyDXBCBuilder(builder);
    return bytes;
}

void DXBCBuilder::DeclareInput(const char* name, int semanticIndex, int reg, int componentCount)
{
    m_Inputs.push_back(DXBCSignatureElement{name, semanticIndex, reg, componentCount});
    // The element is already in the array, so the first input has ordinal 0, the next distinct one
    // 1, and so on.
    DeclareLevel9Input(m_Inputs.back(), FindSignatureOrdinal(m_Inputs, name, semanticIndex));
}

void DXBCBuilder::DeclareOutput(const char* name, int semanticIndex, int reg, int componentCount)
{
    m_Outputs.push_back(DXBCSignatureElement{name, semanticIndex, reg, componentCount});
    MapLevel9Output(m_Outputs.back(), FindSignatureOrdinal(m_Outputs, name, semanticIndex));
}

// Every vertex input is a texture coordinate numbered by its ordinal in level 9, whatever its semantic;
// pixel inputs are texture registers by ordinal, and later reads of v<register> are redirected there.
void DXBCBuilder::DeclareLevel9Input(const DXBCSignatureElement& element, int ordinal)
{
    const UInt32 mask = GetComponentMask(element.componentCount) << 16;
    m_Level9Declarations.push_back(kLevel9Dcl);
    if (IsVertex())
    {
        // The ordinal goes into the usage index while the register number stays as declared. The
        // second input, in register 1 with three components, gives 0x80010005 and 0x90070001.
        m_Level9Declarations.push_back(0x80000005 | UInt32(ordinal) << 16);
        m_Level9Declarations.push_back(MakeLevel9Register(kLevel9Input, element.reg) | mask);
    }
    else
    {
        const UInt32 reg = MakeLevel9Register(kLevel9Texture, ordinal);
        m_Level9Declarations.push_back(0x80000000);
        m_Level9Declarations.push_back(reg | mask);
        // Stored without the component mask, because EmitSrc9 puts a swizzle into those bits.
        // Ordinal 1 is stored as 0xB0000001.
        m_PixelInputMap[element.reg] = reg;
    }
}

// Vertex outputs other than the position become texture-coordinate outputs by ordinal (so colours and
// fog travel as texture coordinates); pixel outputs and the position keep their kind.
void DXBCBuilder::MapLevel9Output(const DXBCSignatureElement& element, int ordinal)
{
    // Ordinal 2 is written to texture coordinate 2, and a pixel input with ordinal 2 reads texture
    // register 2. A vertex and a pixel program used together therefore need their shared elements
    // at the same ordinals.
    if (IsVertex() && std::strstr(element.name, "POSITION") == nullptr)
        m_OutputMap[element.reg] = MakeLevel9Register(kLevel9TexCoordOut, ordinal);
    else
        m_OutputMap[element.reg] = MakeLevel9Register(FindSemanticValue(element.name), element.semanticIndex);
}

void DXBCBuilder::DeclareConstantBuffer(int slot, int sizeInVectors)
{
    // Declared for shader model 4 alone; level 9 gets its constants through the mapping in
    // WriteLevel9Chunk, which covers buffer 0.
    m_Declarations.push_back(0x04000059);
    m_Declarations.push_back(0x00208002);
    m_Declarations.push_back(UInt32(slot));
    m_Declarations.push_back(UInt32(sizeInVectors));
}

void DXBCBuilder::DeclareTexture(int unit, int dimension, bool comparison)
{
    // One unit number serves both the sampler and the resource in shader model 4, and the single
    // sampler declaration of level 9. The comparison flag affects the shader-model-4 sampler
    // alone.
    m_Declarations.push_back(0x0300005A | (comparison ? 1u << 11 : 0u));
    m_Declarations.push_back(0x00106000);
    m_Declarations.push_back(UInt32(unit));
    // The dimension sits at bits 11-15: a 2D texture (3) gives 0x04001858.
    m_Declarations.push_back(0x04000058 | (UInt32(dimension) & 0x1F) << 11);
    m_Declarations.push_back(0x00107000);
    m_Declarations.push_back(UInt32(unit));
    m_Declarations.push_back(0x00005555); // float in all four components

    UInt32 samplerType;
    switch (dimension)
    {
    case kDXBCTexture2D:
        samplerType = 0x90000000;
        break;
    case kDXBCTexture3D:
        samplerType = 0xA0000000;
        break;
    case kDXBCTextureCube:
        samplerType = 0x98000000;
        break;
    default:
        samplerType = 0x80000000;
        break;
    }
    m_Level9Declarations.push_back(kLevel9Dcl);
    m_Level9Declarations.push_back(samplerType);
    m_Level9Declarations.push_back(0xA00F0800 | UInt32(unit));
    // The level-9 header maps samplers 0 to count - 1, so units should be declared from 0 up,
    // without gaps or repeats.
    ++m_SamplerCount;
}

void DXBCBuilder::EmitOp9(UInt32 opcodeToken, bool saturate)
{
    m_Level9OpcodeIndex = int(m_Level9Instructions.size());
    // Clears the length bits, which the operand calls then count up from zero.
    m_Level9Instructions.push_back(opcodeToken & 0x00FFFFFF);
    // Shader model 2 carries saturation on the destination, not on the opcode, so the flag waits
    // here for EmitDst9.
    m_PendingLevel9Saturate = saturate;
}

void DXBCBuilder::RaiseLevel9Length()
{
    // The sum is masked so that a carry can't reach the bits above the length. A mad with one
    // destination and three sources ends as 0x04000004.
    UInt32& opcode = m_Level9Instructions[m_Level9OpcodeIndex];
    opcode =
        (opcode & ~kLevel9LengthMask) | (((opcode & kLevel9LengthMask) + 0x01000000) & kLevel9LengthMask);
}

// Outputs and pixel inputs go through their maps (an undeclared one reads the maps' default, token 0:
// r0); the other letters name their register type directly.
UInt32 DXBCBuilder::ResolveLevel9Register(char letter, int index) const
{
    const std::map<int, UInt32>* map = nullptr;
    if (letter == 'o')
        map = &m_OutputMap;
    else if (letter == 'v' && !IsVertex())
        map = &m_PixelInputMap;
    // The mask also drops a constant buffer's slot from the upper half of the index: 0x10005
    // becomes c5. A vertex input keeps its own number, matching its declaration.
    if (map == nullptr)
        return MakeLevel9Register(GetLevel9RegisterType(letter), index & 0x7FF);
    // The lookup happens while the operand is emitted, not in Finish, so a declaration made
    // afterwards has no effect on it.
    const auto found = map->find(index);
    return found == map->end() ? 0 : found->second;
}

void DXBCBuilder::EmitDst9(char letter, int index, int mask)
{
    // Shader model 2 names the sampler once, as a source: sample's sampler operand has no destination.
    if (letter == 's' && !IsVertex())
        return;
    RaiseLevel9Length();
    // Clears the write-mask bits before the caller's mask is put in; the register type and number
    // stay.
    const UInt32 reg = ResolveLevel9Register(letter, index) & ~0x000FE000u;
    m_Level9Instructions.push_back(0x80000000 | (UInt32(mask) & 0xF) << 16 | reg |
                                   (m_PendingLevel9Saturate ? 0x00100000u : 0));
    // Cleared so that a second destination of the same instruction is not saturated as well.
    m_PendingLevel9Saturate = false;
}

void DXBCBuilder::EmitSrc9(char letter, int index, int swizzle, bool negate)
{
    RaiseLevel9Length();
    // Clears the swizzle and modifier bits. An unswizzled, negated c5 then becomes 0xA1E40005.
    UInt32 token = ResolveLevel9Register(letter, index) & ~0x0FFFE000u;
    // Samplers and textures get the identity swizzle; the caller's swizzle and negate are ignored
    // for them.
    if (letter == 's' || letter == 't')
        token |= kDXBCSwizzleXYZW << 16;
    else
        token |= (UInt32(swizzle) & 0xFF) << 16 | (negate ? 0x01000000u : 0);
    // The top bit is set again because a register absent from the maps resolves to plain 0.
    m_Level9Instructions.push_back(token | 0x80000000);
}

int DXBCBuilder::DefineConstant9(float x, float y, float z, float w)
{
    // Registers are computed from a definition's position and this base, not stored. Changing the
    // vertex constant count after a definition would move the base while tokens already written
    // keep the old numbers. With the default count of 63 the first is c65; with 80 it is c81.
    const int first = IsVertex() ? GetLevel9PositionAdjustRegister() + 1 : kFirstPixelConstant9;
    const float values[4] = {x, y, z, w};
    UInt32 bits[4];
    std::memcpy(bits, values, sizeof(bits));
    // Six tokens per definition: opcode, destination, then the four values, hence the offset of 2
    // in the comparison.
    const size_t count = m_Level9Definitions.size() / 6;
    for (size_t i = 0; i < count; ++i)
        if (std::memcmp(&m_Level9Definitions[i * 6 + 2], bits, sizeof(bits)) == 0) // -0.0 is not 0.0
            return first + int(i);
    // The third distinct constant of a pixel program, for example, gets c12.
    const int reg = first + int(count);
    m_Level9Definitions.push_back(kLevel9Def);
    m_Level9Definitions.push_back(0xA00F0000 | (UInt32(reg) & 0x7FF));
    for (UInt32 value : bits)
        m_Level9Definitions.push_back(value);
    return reg;
}

void DXBCBuilder::SetLevel9VertexConstantCount(int count)
{
    m_Level9VertexConstantCount = count;
}

int DXBCBuilder::GetLevel9PositionAdjustRegister() const
{
    // A count of 64 covers c0-c63 and still leaves c64 free; 65 moves the adjustment to c65.
    return m_Level9VertexConstantCount > kLevel9PositionAdjust ? m_Level9VertexConstantCount
                                                               : kLevel9PositionAdjust;
}

// ---------------------------------------------------------------------------------------------------
// Builder: the chunks and the container
// ---------------------------------------------------------------------------------------------------

// The chunk, and the elements' declarations appended to the program's.
UInt8* DXBCBuilder::WriteSignatureChunk(const dynamic_array<DXBCSignatureElement>& elements, bool inputs)
{
    const size_t count = elements.size();
    // Two words, the element records, then the names with their terminators. With 24-byte records,
    // POSITION and COLOR need 8 + 48 + 9 + 6 = 71 bytes, rounded up to 72.
    size_t dataSize = 8 + kDXBCSignatureElementSize * count;
    for (const DXBCSignatureElement& element : elements)
        dataSize += std::strlen(element.name) + 1;
    dataSize = (dataSize + 3) & ~size_t(3);

    UInt8* chunk = AllocateChunk(inputs ? kDXBCInputSignature : kDXBCOutputSignature, dataSize);
    UInt8* data = chunk + kDXBCChunkHeaderSize;
    // The padding after the last name keeps this filler. Left uninitialised, it could differ
    // between identical declarations, and the input layout cache compares input signatures byte by
    // byte.
    std::memset(data, 0xAB, dataSize);
    WriteDXBCWord(data, UInt32(count));
    WriteDXBCWord(data + 4, 8);

    // Name offsets count from the start of the chunk's data, after the chunk header.
    size_t nameOffset = 8 + kDXBCSignatureElementSize * count;
    for (size_t i = 0; i < count; ++i)
    {
        const DXBCSignatureElement& element = elements[i];
        const bool position = IsPositionSystemValue(element.name);
        const UInt32 mask = GetComponentMask(element.componentCount);
        UInt8* at = data + 8 + kDXBCSignatureElementSize * i;
        WriteDXBCWord(at, UInt32(nameOffset));
        WriteDXBCWord(at + 4, UInt32(element.semanticIndex));
        WriteDXBCWord(at + 8, position ? 1 : 0);
        WriteDXBCWord(at + 12, 3); // 32-bit float
        WriteDXBCWord(at + 16, UInt32(element.reg));
        at[20] = UInt8(mask);
        // The meaning depends on the direction: for inputs the components read, here all declared
        // ones; for outputs those not written. A three-component output has mask 7 and stores 8.
        at[21] = UInt8(inputs ? mask : ~mask & 0xF);
        at[22] = 0;
        at[23] = 0;
        const size_t nameSize = std::strlen(element.name) + 1;
        std::memcpy(data + nameOffset, element.name, nameSize);
        nameOffset += nameSize;

        UInt32 opcode =
            inputs ? (IsVertex() ? 0x0300005F : 0x03001062) : (position ? 0x04000067 : 0x03000065);
        // The system-value token appended below makes this declaration four tokens long, and the
        // length field has to agree.
        if (position)
            opcode = (opcode & ~kSM4LengthMask) | 4u << kSM4LengthShift;
        m_Declarations.push_back(opcode);
        // An output with three components gives 0x00102072.
        m_Declarations.push_back(0x00100002 | UInt32(inputs ? kOperandInput : kOperandOutput) << 12 |
                                 mask << 4);
        m_Declarations.push_back(UInt32(element.reg));
        if (position)
            m_Declarations.push_back(1);
    }
    return chunk;
}

// Version, length in tokens, declarations, instructions.
UInt8* DXBCBuilder::WriteProgramChunk()
{
    // The length counts the version and length words as well as the tokens after them.
    const size_t tokenCount = 2 + m_Declarations.size() + m_Instructions.size();
    UInt8* chunk = AllocateChunk(kDXBCProgramSM4, 4 * tokenCount);
    UInt8* data = chunk + kDXBCChunkHeaderSize;
    WriteDXBCWord(data, m_Version);
    WriteDXBCWord(data + 4, UInt32(tokenCount));
    if (!m_Declarations.empty())
        std::memcpy(data + 8, m_Declarations.data(), 4 * m_Declarations.size());
    if (!m_Instructions.empty())
        std::memcpy(data + 8 + 4 * m_Declarations.size(), m_Instructions.data(), 4 * m_Instructions.size());
    return chunk;
}

// The mapping header (samplers 1:1, constants from buffer 0, the runtime-filled c64 of a vertex program)
// and the shader-model-2 program: version, defs, dcls, instructions.
UInt8* DXBCBuilder::WriteLevel9Chunk()
{
    const bool vertex = IsVertex();
    const UInt32 samplers = UInt32(m_SamplerCount);
    // Where the header words end and the program starts: a vertex program without samplers has 13
    // words before it, 52 bytes. Adding a header word means changing this and the table offsets
    // below.
    const UInt32 programOffset = 48 + 4 * samplers + (vertex ? 4 : 0);

    dynamic_array<UInt32> words(kMemGfxDevice);
    // Nine fixed words come first; word 0, the total size, can't be filled until everything is
    // appended.
    words.resize_uninitialized(9);
    words[1] = vertex ? 0xFFFE0200 : 0xFFFF0200;
    // In bytes; the added 1 is the program's version token.
    words[2] = UInt32(
        4 * (m_Level9Declarations.size() + m_Level9Definitions.size() + m_Level9Instructions.size() + 1));
    words[3] = programOffset;
    // The high half is a table's byte offset, the low half its entry count. The single constant
    // range follows the samplers, which start at byte 36, right after the nine fixed words.
    words[4] = (36 + 4 * samplers) << 16 | 1;
    words[5] = programOffset << 16;
    words[6] = programOffset << 16;
    words[7] = 0x00240000 | samplers;
    // The runtime-filled constant comes after the 12-byte constant range; a pixel program has
    // none, so its count is 0.
    words[8] = (48 + 4 * samplers) << 16 | (vertex ? 1 : 0);
    for (UInt32 i = 0; i < samplers; ++i)
        words.push_back(i << 16 | i);
    // These three words are the constant range: the first c registers are filled from the start of
    // buffer 0, as many as the middle word says.
    words.push_back(0);
    words.push_back(vertex ? UInt32(m_Level9VertexConstantCount) : 10);
    words.push_back(0);
    // The target register goes in the high half: c64 gives 0x00400000.
    if (vertex)
        words.push_back(UInt32(GetLevel9PositionAdjustRegister()) << 16);
    words.push_back(vertex ? 0xFFFE0201 : 0xFFFF0201);
    AppendTokens(words, m_Level9Definitions);
    AppendTokens(words, m_Level9Declarations);
    AppendTokens(words, m_Level9Instructions);
    words[0] = UInt32(4 * words.size());

    UInt8* chunk = AllocateChunk(kDXBCLevel9, 4 * words.size());
    std::memcpy(chunk + kDXBCChunkHeaderSize, words.data(), 4 * words.size());
    return chunk;
}

UInt8* DXBCBuilder::Finish(size_t& outSize)
{
    // Both signature calls also append to m_Declarations, so they must precede the program chunk.
    // Running Finish twice would declare everything again and overwrite the chunk pointers without
    // freeing them.
    m_Chunks[0] = WriteSignatureChunk(m_Inputs, true);
    m_Chunks[1] = WriteSignatureChunk(m_Outputs, false);
    // The count is final only once all instructions are emitted, so this declaration comes last; a
    // program without temporaries gets none.
    if (m_Emitter.temporaryCount > 0)
    {
        m_Declarations.push_back(0x02000068);
        m_Declarations.push_back(UInt32(m_Emitter.temporaryCount));
    }
    m_Chunks[2] = WriteProgramChunk();
    m_Chunks[3] = WriteLevel9Chunk();

    // The fixed header is followed by one 4-byte offset for each of the four chunks.
    size_t totalSize = kDXBCHeaderSize + 4 * 4;
    for (const UInt8* chunk : m_Chunks)
        totalSize += kDXBCChunkHeaderSize + GetDXBCChunkDataSize(chunk);
    UInt8* container = static_cast<UInt8*>(std::malloc(totalSize));
    if (container == nullptr)
    {
        // The chunks already built still belong to the builder and are freed with it, here as
        // after success.
        outSize = 0;
        return nullptr;
    }
    WriteDXBCContainer(4, container, m_Chunks, totalSize);
    outSize = totalSize;
    return container;
}
