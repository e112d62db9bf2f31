/*
 * Reads the program blocks of a pass into parser records. ParseProgram gathers the variants in a
 * ParserProgram and, once the closing brace is read, puts it in the m_ProgramSlots entry of its
 * type. ParseSubProgram picks the variants to keep and calls ParseSubProgramItem with a record, or
 * with null when the tokens are to be read and dropped. A syntax error returns false and ends the
 * parse, while an unknown type, a bad count or a negative register is added to m_Errors and
 * reading goes on.
 */
#include "External/prismal/Library/PrismalParser.h"

#include "Runtime/GfxDevice/ShaderChannelNames.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Utilities/Saturate.h"

// "Program" blocks inside passes: one per program type, each listing "SubProgram" variants, of which
// only those for the renderer the parse runs on are recorded.

bool IsSubProgramForPlatform(const PrismalPlatform& platform, const std::string& platformString)
{
    // A substring test, so one string can satisfy several parts: "d3d11_9x" contains both "d3d11"
    // and "_9x".
    auto has = [&platformString](const char* part) { return platformString.find(part) != std::string::npos; };
    switch (int(platform.renderer))
    {
    case kGfxRendererOpenGL:
        return has("opengl");
    case kGfxRendererD3D9:
        return has("d3d9");
    case kGfxRendererD3D11:
        // With featureLevelClass 2, "d3d11_9x" is accepted and "d3d11" is refused; with 3 both are
        // accepted.
        return has("d3d11") && (platform.featureLevelClass >= 3 || has("_9x"));
    case 3:
        return has("ps3");
    case 5:
        // Refuses whatever platform string is given; a sub-program that names no platform is still
        // recorded, because ParseSubProgram does not ask here.
        return false;
    case 6:
        return has("xbox360");
    case kGfxRendererOpenGLES20:
        // With its blank, so that "glesdesktop " is not taken for OpenGL ES 2.0.
        return has("gles ");
    case 9:
        return has("flash");
    case 10:
        return has("glesdesktop ");
    default: // the null device and OpenGL ES 1.1 take every sub-program
        return true;
    }
}

// Frees the programs the slots still own. A slot left filled makes the next program of its type
// count as a duplicate in ParseProgram.
void PrismalParser::ClearProgramSlots()
{
    for (std::unique_ptr<ParserProgram>& slot : m_ProgramSlots)
        slot.reset();
}

bool PrismalParser::ParseProgram()
{
    Advance();
    std::string type;
    if (!ExpectString(type) || !Expect('{'))
        return false;
    std::unique_ptr<ParserProgram> program(new ParserProgram());
    while (m_Token == kTokenSubProgram)
    {
        if (!ParseSubProgram(*program))
            return false;
    }
    if (!Expect('}'))
        return false;

    static const char* const kTypes[kParserProgramSlotCount] = {"vp", "fp", "gp", "hp", "dp"};
    int slot = 0;
    // The type is compared exactly, case included: "fp" stops at slot 1, while an unknown type
    // runs on to kParserProgramSlotCount.
    while (slot < kParserProgramSlotCount && type != kTypes[slot])
        ++slot;
    if (slot == kParserProgramSlotCount)
    {
        // The block was read to its closing brace, so parsing can go on; its program is freed on
        // return and no slot changes.
        m_Errors.Add("Shader program had errors", Line(), false);
        return true;
    }
    // A duplicate is reported, then replaces the earlier program, which the assignment below
    // frees.
    if (m_ProgramSlots[slot])
        m_Errors.Add("Shader program of type '" + type + "' already exists", Line(), false);
    m_ProgramSlots[slot] = std::move(program);
    return true;
}

bool PrismalParser::ParseSubProgram(ParserProgram& program)
{
    Advance();
    std::string platformString;
    bool hasPlatform = m_Token == kTokenString;
    if (hasPlatform)
        ExpectString(platformString);
    if (!Expect('{'))
        return false;
    // A sub-program for another renderer is still read, but nothing of it is kept.
    std::unique_ptr<ParserSubProgram> record;
    if (!hasPlatform || IsSubProgramForPlatform(m_Platform, platformString))
        record.reset(new ParserSubProgram());
    // The end of the text cannot loop here: ParseSubProgramItem fails on a token that starts no
    // item.
    while (m_Token != '}')
    {
        if (!ParseSubProgramItem(record.get()))
            return false;
    }
    Advance();
    if (record)
        program.subPrograms.push_back(std::move(record));
    return true;
}

// Puts a negative number back to 0 after reporting it, so that the caller records no negative
// register, sampler or size. The message is built first because it quotes the old value.
void PrismalParser::ReportNegative(const char* what, const std::string& name, int& out, int line)
{
    if (out >= 0)
        return;
    m_Errors.Add(std::string("Negative ") + what + " " + std::to_string(out) + " for '" + name + "'", line,
                 false);
    out = 0;
}

namespace
{
// Reads "<register> [name] [count]" of the value-parameter items; count in 1 to 4.
struct PrismalValueParam
{
    int index = 0;
    std::string name;
    // Kept when no number follows the name; a Float item sets it to 1.
    int count = 4;
};
} // namespace

// Reads one item, starting at the lookahead. With a null record it takes the same tokens but
// stores nothing and skips the range checks.
bool PrismalParser::ParseSubProgramItem(ParserSubProgram* record)
{
    int item = m_Token;
    int line = Line(); // messages about the item name the line it starts on
    if (item == kTokenString)
    {
        std::string text;
        ExpectString(text);
        if (record)
            record->text = std::move(text);
        return true;
    }
    Advance();
    switch (item)
    {
    case kTokenBind:
    {
        std::string channel;
        if (!ExpectString(channel) || m_Token != kTokenBindTarget)
            return Fail();
        // Program bindings are taken as written: the program, not the parser, knows its inputs.
        if (record)
            record->bindings.Bind(GetShaderChannelFromName(channel), m_Value.value);
        // m_Value belongs to the lookahead, so it is used before Advance scans the next token.
        Advance();
        return true;
    }
    case kTokenFloat:
    case kTokenVector:
    case kTokenMatrix:
    {
        PrismalValueParam param;
        if (!ExpectInteger(param.index) || m_Token != kTokenBracketedName)
            return Fail();
        param.name = std::move(m_Value.text);
        Advance();
        if (item == kTokenFloat)
            param.count = 1;
        else if (m_Token == kTokenNumber)
            ExpectInteger(param.count);
        if (!record)
            return true;
        ReportNegative("register", param.name, param.index, line);
        if (param.count < 1 || param.count > 4)
        {
            m_Errors.Add(std::string(item == kTokenMatrix ? "Matrix" : "Vector") + " parameter '" + param.name +
                             "' with " + std::to_string(param.count) + (item == kTokenMatrix ? " rows" : " components") +
                             " (1 to 4)",
                         line, false);
            return true;
        }
        // After a constant buffer opens, value parameters belong to the newest one.
        ParserConstantBuffer* buffer = record->constantBuffers.empty() ? nullptr : &record->constantBuffers.back();
        std::vector<ParserVectorParam>& list =
            item == kTokenMatrix ? (buffer ? buffer->matrices : record->matrices)
                                 : (buffer ? buffer->vectors : record->vectors);
        list.push_back(ParserVectorParam{std::move(param.name), param.index, param.count});
        return true;
    }
    case kTokenSetTexture:
    {
        // Without a written register the texture takes the count recorded so far: the third one
        // gets 2.
        int index = record ? int(record->textures.size()) : 0;
        bool hasIndex = m_Token == kTokenNumber;
        if (hasIndex)
            ExpectInteger(index);
        if (m_Token != kTokenBracketedName)
            return Fail();
        std::string name = std::move(m_Value.text);
        Advance();
        if (m_Token != kTokenTextureDimension)
            return Fail();
        int dimension = m_Value.value;
        Advance();
        // The sampler follows the register unless a second number is given: "SetTexture 3
        // [_MainTex] 2D 1" gives register 3 and sampler 1; without the last number both are 3.
        int sampler = index;
        if (hasIndex && m_Token == kTokenNumber)
            ExpectInteger(sampler);
        if (!record)
            return true;
        ReportNegative("register", name, index, line);
        ReportNegative("sampler", name, sampler, line);
        record->textures.push_back(ParserTextureParam{std::move(name), index, dimension, sampler});
        return true;
    }
    case kTokenKeywords:
    {
        if (!Expect('{'))
            return false;
        // Bits add up over the listed strings and over repeated Keywords items; empty braces are
        // accepted.
        for (; m_Token == kTokenString; Advance())
        {
            if (record)
                record->keywords |= ShaderKeywordBit(GetShaderKeywordIndex(m_Value.text.c_str()));
        }
        return Expect('}');
    }
    case kTokenConstBuffer:
    case kTokenBindCB:
    {
        std::string name;
        int number;
        if (!ExpectString(name) || !ExpectInteger(number))
            return false;
        if (!record)
            return true;
        ReportNegative(item == kTokenConstBuffer ? "size" : "register", name, number, line);
        if (item == kTokenConstBuffer)
            record->constantBuffers.push_back(ParserConstantBuffer{std::move(name), number, {}, {}});
        else
            record->constantBufferBindings.push_back(ParserBufferParam{std::move(name), number});
        return true;
    }
    case kTokenSetBuffer:
    {
        // The register must be written here; unlike a texture, a buffer gets no default.
        int index;
        if (!ExpectInteger(index) || m_Token != kTokenBracketedName)
            return Fail();
        std::string name = std::move(m_Value.text);
        Advance();
        if (!record)
            return true;
        ReportNegative("register", name, index, line);
        record->buffers.push_back(ParserBufferParam{std::move(name), index});
        return true;
    }
    default:
        return Fail();
    }
}
