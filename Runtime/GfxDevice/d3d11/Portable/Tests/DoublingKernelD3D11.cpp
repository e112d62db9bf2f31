/*
 * Puts together, in memory, a DXBC container for a compute program that adds each addressed
 * element to itself. All tokens go into one array in execution order: declarations, load, add,
 * store, return, some pushed by hand and some through an emitter opened on the same array. The
 * length word can be filled in only once the last token is there; the array is then copied behind
 * a chunk header and joined with two signature chunks.
 */
#include "Runtime/GfxDevice/d3d11/Portable/Tests/DoublingKernelD3D11.h"

#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"

namespace
{
const UInt32 kOpIAdd = 30;
const UInt32 kOpDclInput = 95;
const UInt32 kOpDclTemps = 104;
const UInt32 kOpDclThreadGroup = 155;
const UInt32 kOpDclUAVStructured = 158;
const UInt32 kOpLdStructured = 167;
const UInt32 kOpStoreStructured = 168;
const UInt32 kMaskX = 0x1;
const UInt32 kSwizzleXXXX = 0x00;

UInt32 Opcode(UInt32 opcode, UInt32 length)
{
    // The length counts dwords including this token, so Opcode(95, 2) gives 0x0200005F.
    return opcode | length << 24;
}
// Operands spelled out: u0 (no components), u0.x (mask), u0.xxxx (swizzle), vThreadID.x (select 1).
const UInt32 kUAV0 = 0x0011E000;
const UInt32 kUAV0MaskX = 0x0011E012;
const UInt32 kUAV0SwizzleX = 0x0011E006;
// The index dimension bits are zero here, so no register number follows this operand, unlike u0
// and r0.
const UInt32 kThreadIDMaskX = 0x00020012;
const UInt32 kThreadIDSelectX = 0x0002000A;
const UInt32 kTempSelectX = 0x0010000A;
const UInt32 kTempMaskX = 0x00100012;
} // namespace

// The arithmetic goes through the builder's emitter; the compute declarations and the buffer operations it
// has no letters for are written as tokens.
std::vector<UInt8> BuildDoublingKernel()
{
    dynamic_array<UInt32> program;
    program.push_back(0x00050050); // cs_5_0
    program.push_back(0);          // length, below
    for (UInt32 token :
         {Opcode(kOpDclUAVStructured, 4), kUAV0, 0u, 4u, Opcode(kOpDclInput, 2), kThreadIDMaskX,
          Opcode(kOpDclTemps, 2), 1u, Opcode(kOpDclThreadGroup, 4), 1u, 1u, 1u})
        program.push_back(token);
    for (UInt32 token :
         {Opcode(kOpLdStructured, 8), kTempMaskX, 0u, kThreadIDSelectX, 0x00004001u, 0u, kUAV0SwizzleX, 0u})
        program.push_back(token);
    // Closed again before more tokens are pushed by hand, so the add lands between load and store.
    DXBCCodeEmitter* emitter = CreateDXBCCodeEmitter(program);
    emitter->EmitOp(kOpIAdd, false);
    emitter->EmitDst('r', 0, kMaskX);
    emitter->EmitSrc('r', 0, kSwizzleXXXX, false);
    emitter->EmitSrc('r', 0, kSwizzleXXXX, false);
    DestroyDXBCCodeEmitter(emitter);
    for (UInt32 token :
         {Opcode(kOpStoreStructured, 8), kUAV0MaskX, 0u, kThreadIDSelectX, 0x00004001u, 0u, kTempSelectX, 0u})
        program.push_back(token);
    emitter = CreateDXBCCodeEmitter(program);
    emitter->EmitOp(kDXBCOpRet, false);
    DestroyDXBCCodeEmitter(emitter);
    // Counted in dwords, the two header words included.
    program[1] = UInt32(program.size());

    // Chunks: empty input and output signatures (element count 0, table at 8), the program.
    std::vector<UInt8> isgn = {'I', 'S', 'G', 'N', 8, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0};
    std::vector<UInt8> osgn = isgn;
    osgn[0] = 'O';
    std::vector<UInt8> shex(8 + program.size() * 4);
    WriteDXBCWord(shex.data(), kDXBCProgramSM5);
    WriteDXBCWord(shex.data() + 4, UInt32(program.size() * 4));
    for (size_t i = 0; i < program.size(); ++i)
        WriteDXBCWord(shex.data() + 8 + i * 4, program[i]);
    // No lengths are passed along, so the size word in each chunk must be right.
    const UInt8* chunks[] = {isgn.data(), osgn.data(), shex.data()};
    dynamic_array<UInt8> container;
    BuildDXBCContainer(chunks, 3, container);
    return std::vector<UInt8>(container.begin(), container.end());
}
