#pragma once
// Writing the Direct3D 11 programs that shader sources carry: each instruction goes through the builder
// in both models at once, operands written as text ("r0.xyz", "-c4.wwww", "v1.xy", "cb1[16].xyzx"; "c<n>"
// is element n of constant buffer 0, a single component is replicated, fewer than four repeat the last),
// and the finished container is laid out in the letter form of the sources. Level 9 has one constant
// register file: element n of any buffer is its c<n> there. The tests that keep the sources' texts equal to
// the builder's output share this.
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace d3d11programs
{
inline UInt32 FloatBits(float value)
{
    UInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A register operand, or four immediate floats (level 9 reads them from a defined constant).
struct ProgramOperand
{
    char letter = 'r';
    int index = 0;
    const char* components = "xyzw";
    bool negate = false;
    bool immediate = false;
    float values[4] = {};

    ProgramOperand(const char* text)
    {
        if (*text == '-')
        {
            negate = true;
            ++text;
        }
        letter = *text++;
        if (letter == 'c' && *text == 'b')
        {
            // cb<slot>[<element>]
            const int slot = int(std::strtol(text + 1, const_cast<char**>(&text), 10));
            index = slot << 16 | int(std::strtol(text + 1, const_cast<char**>(&text), 10));
            ++text;
        }
        else if (*text == '[')
        {
            // c[<element>]: the same register as c<element>
            index = int(std::strtol(text + 1, const_cast<char**>(&text), 10));
            ++text;
        }
        else
            index = int(std::strtol(text, const_cast<char**>(&text), 10));
        if (*text == '.')
            components = text + 1;
    }
    ProgramOperand(float x, float y, float z, float w) : immediate(true), values{x, y, z, w} {}

    static int ComponentIndex(char c) { return c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : 3; }
    int Swizzle() const
    {
        const size_t count = std::strlen(components);
        int swizzle = 0;
        for (size_t i = 0; i < 4; ++i)
            swizzle |= ComponentIndex(components[i < count ? i : count - 1]) << (2 * i);
        return swizzle;
    }
    int Mask() const
    {
        int mask = 0;
        for (const char* c = components; *c != 0; ++c)
            mask |= 1 << ComponentIndex(*c);
        return mask;
    }
};

// Immediate values.
inline ProgramOperand Literal(float x, float y, float z, float w)
{
    return ProgramOperand(x, y, z, w);
}
inline ProgramOperand Literal(float v)
{
    return ProgramOperand(v, v, v, v);
}

class ProgramWriter
{
public:
    explicit ProgramWriter(int programType) : m_Builder(CreateDXBCBuilder(4, 0, programType)) {}
    ~ProgramWriter() { DestroyDXBCBuilder(m_Builder); }
    ProgramWriter(const ProgramWriter&) = delete;
    ProgramWriter& operator=(const ProgramWriter&) = delete;

    DXBCBuilder& Builder() { return *m_Builder; }

    void Op(int opcode, const ProgramOperand& dst, std::initializer_list<ProgramOperand> sources, bool saturate = false)
    {
        OpSM4(opcode, dst, sources, saturate);
        Op9(GetLevel9Opcode(opcode), dst, sources, saturate);
    }

    // One model only, where the two need different instructions.
    void OpSM4(int opcode, const ProgramOperand& dst, std::initializer_list<ProgramOperand> sources,
               bool saturate = false)
    {
        DXBCCodeEmitter& code = m_Builder->GetCodeEmitter();
        code.EmitOp(opcode, saturate);
        code.EmitDst(dst.letter, dst.index, dst.Mask());
        for (const ProgramOperand& source : sources)
            EmitSource(source);
    }
    void Op9(UInt32 level9Opcode, const ProgramOperand& dst, std::initializer_list<ProgramOperand> sources,
             bool saturate = false)
    {
        m_Builder->EmitOp9(level9Opcode, saturate);
        m_Builder->EmitDst9(dst.letter, dst.index, dst.Mask());
        for (const ProgramOperand& source : sources)
            EmitSource9(source);
    }

    // dst = 1.0 where a < b (kDXBCOpLt) or a >= b (kDXBCOpGe), else 0.0: shader model 4 compares to an
    // all-ones mask, which is and-ed with the bits of 1.0.
    void Compare(int opcode, const ProgramOperand& dst, const ProgramOperand& a, const ProgramOperand& b)
    {
        const int kOpAnd = 1;
        OpSM4(opcode, dst, {a, b});
        ProgramOperand mask = dst;
        OpSM4(kOpAnd, dst, {mask, Literal(1.0f)});
        Op9(GetLevel9Opcode(opcode), dst, {a, b});
    }

    // dst.x = 1 where the reference is nearer than the shadow map's depth at the coordinate (the
    // device's comparison sampler), else 0. Level 9 reads the depth and compares it itself.
    void SampleCompare(const char* dst, const ProgramOperand& coordinate, int unit, const ProgramOperand& reference)
    {
        const std::string x = std::string(dst) + ".x";
        DXBCCodeEmitter& code = m_Builder->GetCodeEmitter();
        code.EmitOp(kDXBCOpSampleCompareLevelZero, false);
        const ProgramOperand target(x.c_str());
        code.EmitDst(target.letter, target.index, target.Mask());
        EmitSource(coordinate);
        code.EmitSrc('t', unit, kDXBCSwizzleXYZW, false);
        code.EmitDst('s', unit, 0);
        EmitSource(reference);
        const ProgramOperand whole(dst);
        m_Builder->EmitOp9(GetLevel9Opcode(kDXBCOpSample), false);
        m_Builder->EmitDst9(whole.letter, whole.index, 15);
        EmitSource9(coordinate);
        m_Builder->EmitSrc9('t', unit, kDXBCSwizzleXYZW, false);
        m_Builder->EmitDst9('s', unit, 0);
        const std::string xxxx = std::string(dst) + ".xxxx";
        Op9(GetLevel9Opcode(kDXBCOpLt), target, {reference, ProgramOperand(xxxx.c_str())});
    }

    // dst (one component) = sin(angle, one component). Level 9's sincos wants an angle within -pi..pi, from
    // a register other than its destination's, and writes the sine to y: the angle is wrapped into scratch.x
    // there, and the sine goes through the y of dst's register.
    void Sine(const char* dst, const ProgramOperand& angle, const char* scratch)
    {
        const float pi = 3.14159265f;
        DXBCCodeEmitter& code = m_Builder->GetCodeEmitter();
        const ProgramOperand target(dst);
        code.EmitOp(kDXBCOpSinCos, false);
        code.EmitDst(target.letter, target.index, target.Mask());
        code.EmitNullDst();
        EmitSource(angle);
        const std::string wrapped = std::string(scratch) + ".x";
        const std::string sineRegister = std::string(dst).substr(0, std::string(dst).find('.'));
        const std::string sineY = sineRegister + ".y", sineYYYY = sineRegister + ".yyyy";
        Op9(GetLevel9Opcode(kDXBCOpMad), wrapped.c_str(), {angle, Literal(0.5f / pi), Literal(0.5f)});
        Op9(GetLevel9Opcode(kDXBCOpFrc), wrapped.c_str(), {wrapped.c_str()});
        Op9(GetLevel9Opcode(kDXBCOpMad), wrapped.c_str(),
            {wrapped.c_str(), Literal(2.0f * pi), Literal(-pi)});
        // The two constants of shader model 2's sine and cosine series.
        Op9(GetLevel9Opcode(kDXBCOpSinCos), sineY.c_str(),
            {wrapped.c_str(), Literal(-1.5500992e-6f, -2.1701389e-5f, 0.0026041667f, 0.00026041668f),
             Literal(-0.020833334f, -0.125f, 1.0f, 0.5f)});
        if (target.Mask() != 2)
            Op9(GetLevel9Opcode(kDXBCOpMov), target, {sineYYYY.c_str()});
    }

    // Discards the pixel where a < b (single components). Shader model 4 compares into scratch.x and
    // discards where it is set; level 9 kills where a - b, in the whole scratch register, is negative.
    void DiscardWhereLess(const ProgramOperand& a, const ProgramOperand& b, const char* scratch)
    {
        const std::string x = std::string(scratch) + ".x", xxxx = std::string(scratch) + ".xxxx";
        OpSM4(kDXBCOpLt, x.c_str(), {a, b});
        m_Builder->GetCodeEmitter().EmitOp(kDXBCOpDiscard, false);
        EmitSource(ProgramOperand(xxxx.c_str()));
        ProgramOperand negated = b;
        negated.negate = !negated.negate;
        Op9(GetLevel9Opcode(kDXBCOpAdd), scratch, {a, negated});
        Op9(GetLevel9Opcode(kDXBCOpDiscard), scratch, {});
    }

    // dst = texture unit's sample at the coordinate (its sampler has the unit's number).
    void Sample(const ProgramOperand& dst, const ProgramOperand& coordinate, int unit)
    {
        DXBCCodeEmitter& code = m_Builder->GetCodeEmitter();
        code.EmitOp(kDXBCOpSample, false);
        code.EmitDst(dst.letter, dst.index, dst.Mask());
        EmitSource(coordinate);
        code.EmitSrc('t', unit, kDXBCSwizzleXYZW, false);
        code.EmitDst('s', unit, 0);
        m_Builder->EmitOp9(GetLevel9Opcode(kDXBCOpSample), false);
        m_Builder->EmitDst9(dst.letter, dst.index, dst.Mask());
        EmitSource9(coordinate);
        m_Builder->EmitSrc9('t', unit, kDXBCSwizzleXYZW, false);
        m_Builder->EmitDst9('s', unit, 0);
    }

    // Writes the clip-space position held in a temporary to its output; level 9 applies the runtime's
    // half-pixel position adjustment to x and y and passes depth as computed.
    void WritePosition(int output, int temporary)
    {
        DXBCCodeEmitter& code = m_Builder->GetCodeEmitter();
        code.EmitOp(kDXBCOpMov, false);
        code.EmitDst('o', output, 15);
        code.EmitSrc('r', temporary, kDXBCSwizzleXYZW, false);
        m_Builder->EmitOp9(GetLevel9Opcode(kDXBCOpMad), false);
        m_Builder->EmitDst9('o', output, 3);
        m_Builder->EmitSrc9('r', temporary, 0xFF, false);
        m_Builder->EmitSrc9('c', m_Builder->GetLevel9PositionAdjustRegister(), kDXBCSwizzleXYZW, false);
        m_Builder->EmitSrc9('r', temporary, kDXBCSwizzleXYZW, false);
        m_Builder->EmitOp9(GetLevel9Opcode(kDXBCOpMov), false);
        m_Builder->EmitDst9('o', output, 12);
        m_Builder->EmitSrc9('r', temporary, kDXBCSwizzleXYZW, false);
    }

    // The complete container: ret, the level-9 end token, then the builder's output.
    std::string Finish()
    {
        m_Builder->GetCodeEmitter().EmitOp(kDXBCOpRet, false);
        m_Builder->EmitOp9(kLevel9EndToken, false);
        size_t size = 0;
        UInt8* container = m_Builder->Finish(size);
        std::string bytes(reinterpret_cast<const char*>(container), size);
        std::free(container);
        return bytes;
    }

private:
    void EmitSource(const ProgramOperand& source)
    {
        DXBCCodeEmitter& code = m_Builder->GetCodeEmitter();
        if (source.immediate)
            code.EmitImm4(FloatBits(source.values[0]), FloatBits(source.values[1]), FloatBits(source.values[2]),
                          FloatBits(source.values[3]));
        else
            code.EmitSrc(source.letter, source.index, source.Swizzle(), source.negate);
    }
    void EmitSource9(const ProgramOperand& source)
    {
        if (source.immediate)
            m_Builder->EmitSrc9('c',
                                m_Builder->DefineConstant9(source.values[0], source.values[1], source.values[2],
                                                           source.values[3]),
                                kDXBCSwizzleXYZW, false);
        else
            m_Builder->EmitSrc9(source.letter, source.index, source.Swizzle(), source.negate);
    }

    DXBCBuilder* m_Builder;
};

// The letter form the shader sources carry: 64 letters a line, each line indented as in the sources.
inline std::string ToLetters(const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i % 32 == 0)
            text += "\n                ";
        const UInt8 byte = UInt8(bytes[i]);
        text += char('a' + (byte >> 4));
        text += char('a' + (byte & 15));
    }
    return text;
}

// The quoted program text of the nth (from 0) SubProgram "<name>" after the first Program block of the
// given type ("vp" or "fp") at or after the position 'from'; empty when there is none.
inline std::string FindProgramText(const std::string& source, const char* program, const char* subProgram,
                                   int nth = 0, size_t from = 0)
{
    size_t at = source.find(std::string("Program \"") + program + "\"", from);
    for (int i = 0; i <= nth && at != std::string::npos; ++i)
        at = source.find(std::string("SubProgram \"") + subProgram + "\"", i == 0 ? at : at + 1);
    at = at == std::string::npos ? at : source.find(program[0] == 'v' ? "\"vs_" : "\"ps_", at);
    if (at == std::string::npos)
        return std::string();
    const size_t end = source.find('"', at + 1);
    return source.substr(at + 1, end - at - 1);
}
} // namespace d3d11programs
