#pragma once
// DXBCBuilder: assembles a shader program directly as a DXBC container (input and output signatures, the
// shader-model-4 program and, beside it, the same program in shader model 2 for feature level 9), since
// the device has no shader compiler at run time. The caller writes every instruction twice, once per
// model; the builder encodes the tokens, keeps declarations, signatures and level-9 register maps
// consistent and checksums the container. It validates nothing: Direct3D rejects a malformed program
// when the shader is created.
//
// DXBCCodeEmitter: the shader-model-4 instruction encoder, embedded in the builder or stand-alone over an
// existing token array (patching compiled programs).
//
// Register letters: c constant buffer, o output, s sampler, t resource, v input, x and y temporaries
// that are the position and texture-coordinate outputs in shader model 2, anything else (r) a temporary.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <map>
#include <vector>

// Shader-model-4 opcodes the generators emit (those with a level-9 form, see GetLevel9Opcode).
enum DXBCOpcode
{
    kDXBCOpAdd = 0,
    kDXBCOpDiscard = 13, // discard when non-zero
    kDXBCOpDp3 = 16,
    kDXBCOpDp4 = 17,
    kDXBCOpExp = 25,
    kDXBCOpFrc = 26,
    kDXBCOpGe = 29,
    kDXBCOpLog = 47,
    kDXBCOpLt = 49,
    kDXBCOpMad = 50,
    kDXBCOpMin = 51,
    kDXBCOpMax = 52,
    kDXBCOpMov = 54,
    kDXBCOpMul = 56,
    kDXBCOpRet = 62,
    kDXBCOpRsq = 68,
    kDXBCOpSample = 69,
    kDXBCOpSampleCompareLevelZero = 71, // no level-9 form: level 9 reads the map and compares itself
    kDXBCOpSinCos = 77, // sine and cosine destinations (either may be null); level 9 writes cos to x, sin to y
    kDXBCOpRcp = 129,
};

// Shader-model-4 resource dimensions for DeclareTexture.
enum DXBCResourceDimension
{
    kDXBCTexture2D = 3,
    kDXBCTexture3D = 5,
    kDXBCTextureCube = 6,
};

enum DXBCProgramType
{
    kDXBCPixelProgram = 0,
    kDXBCVertexProgram = 1,
};

constexpr UInt32 kDXBCSwizzleXYZW = 0xE4;
constexpr UInt32 kLevel9EndToken = 0x0000FFFF;

// The shader-model-2 opcode of a shader-model-4 one (only the opcodes of DXBCOpcode); any other is a
// programming error that asserts and yields 0.
UInt32 GetLevel9Opcode(int opcode);

struct DXBCCodeEmitter
{
    dynamic_array<UInt32>* tokens; // instructions are appended here
    int opcodeIndex;               // index of the opcode token being built; -1 before the first
    int temporaryCount;            // one more than the highest temporary named, as destination or source

    void EmitOp(int opcode, bool saturate);
    void EmitDst(char letter, int index, int mask);
    // A destination nothing is written to (sincos's unused result).
    void EmitNullDst();
    // For a constant buffer the index is (slot << 16) | element.
    void EmitSrc(char letter, int index, int swizzle, bool negate);
    // Raw 32-bit patterns: float bits or integers.
    void EmitImm(UInt32 value);
    void EmitImm4(UInt32 v0, UInt32 v1, UInt32 v2, UInt32 v3);

private:
    void Append(UInt32 token);
};

DXBCCodeEmitter* CreateDXBCCodeEmitter(dynamic_array<UInt32>& tokens);
// Frees the emitter, not its token array.
void DestroyDXBCCodeEmitter(DXBCCodeEmitter* emitter);

struct DXBCSignatureElement
{
    const char* name; // owned by the caller, and must outlive the builder
    int semanticIndex;
    int reg;
    int componentCount; // 1 to 4
};

class DXBCBuilder
{
public:
    DXBCBuilder(int major, int minor, int programType);
    DXBCBuilder(const DXBCBuilder&) = delete; // the emitter points into the builder
    DXBCBuilder& operator=(const DXBCBuilder&) = delete;
    ~DXBCBuilder();

    // Signatures. The order of the calls is the ordinal the level-9 side maps registers by.
    void DeclareInput(const char* name, int semanticIndex, int reg, int componentCount);
    void DeclareOutput(const char* name, int semanticIndex, int reg, int componentCount);
    void DeclareConstantBuffer(int slot, int sizeInVectors);
    // A comparison sampler (shadow maps) makes its unit's sampler a comparison one in shader model 4.
    void DeclareTexture(int unit, int dimension, bool comparison = false);

    // The level-9 instruction stream.
    void EmitOp9(UInt32 opcodeToken, bool saturate);
    void EmitDst9(char letter, int index, int mask);
    void EmitSrc9(char letter, int index, int swizzle, bool negate);
    // The level-9 constant register holding these four floats (bitwise equal), defined on first use.
    int DefineConstant9(float x, float y, float z, float w);

    // A vertex program reads c0..c(count-1) of constant buffer 0 in level 9 (63 unless set). The
    // position adjustment the runtime fills sits at c64, or right after a larger buffer; the defined
    // constants follow it. Set before the first DefineConstant9.
    void SetLevel9VertexConstantCount(int count);
    int GetLevel9PositionAdjustRegister() const;

    DXBCCodeEmitter& GetCodeEmitter() { return m_Emitter; }

    // The complete container, allocated with malloc (the caller frees it), its size in outSize; null and
    // 0 when the allocation fails. Called once.
    UInt8* Finish(size_t& outSize);

private:
    bool IsVertex() const { return (m_Version >> 16) == kDXBCVertexProgram; }
    void DeclareLevel9Input(const DXBCSignatureElement& element, int ordinal);
    void MapLevel9Output(const DXBCSignatureElement& element, int ordinal);
    UInt32 ResolveLevel9Register(char letter, int index) const;
    void RaiseLevel9Length();
    UInt8* WriteSignatureChunk(const dynamic_array<DXBCSignatureElement>& elements, bool inputs);
    UInt8* WriteProgramChunk();
    UInt8* WriteLevel9Chunk();

    DXBCCodeEmitter m_Emitter; // works on m_Instructions
    dynamic_array<DXBCSignatureElement> m_Inputs;
    dynamic_array<DXBCSignatureElement> m_Outputs;
    dynamic_array<UInt32> m_Instructions;
    dynamic_array<UInt32> m_Declarations;
    dynamic_array<UInt32> m_Level9Declarations;
    dynamic_array<UInt32> m_Level9Definitions; // def instructions, six tokens each
    dynamic_array<UInt32> m_Level9Instructions;
    std::map<int, UInt32> m_OutputMap;     // shader-model-4 output register -> level-9 register token
    std::map<int, UInt32> m_PixelInputMap; // shader-model-4 input register -> level-9 register token
    int m_SamplerCount = 0;
    int m_Level9VertexConstantCount = 63;
    int m_Level9OpcodeIndex = 0;
    bool m_PendingLevel9Saturate = false;
    UInt32 m_Version;        // the shader-model-4 version token
    UInt8* m_Chunks[4] = {}; // input signature, output signature, program, level 9 (with their headers)
};

// programType: kDXBCVertexProgram or kDXBCPixelProgram.
DXBCBuilder* CreateDXBCBuilder(int major, int minor, int programType);
// Accepts null.
void DestroyDXBCBuilder(DXBCBuilder* builder);
// Finishes the builder's container, destroys the builder and returns the container's bytes (empty when
// the container could not be allocated).
std::vector<UInt8> FinishAndDestroyDXBCBuilder(DXBCBuilder* builder);
