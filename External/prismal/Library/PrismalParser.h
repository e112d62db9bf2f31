#pragma once
// The grammar of the shader description language, by recursive descent over the scanner's tokens, with
// one token of lookahead. Each rule records what it reads into the ParserShader (ParserRecords.h).
// All parse state lives in one PrismalParser, so a parse started while another one builds (a use pass
// or a fallback loading its shader) cannot disturb it.

#include "External/prismal/Library/ParserRecords.h"
#include "External/prismal/Library/PrismalScanner.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <memory>
#include <string>
#include <vector>

class ShaderErrorList;

enum PrismalParseResult
{
    kPrismalParseAccepted = 0,
    kPrismalParseSyntaxError = 1,
    kPrismalParseStackExhausted = 2
};

// Which sub-programs a parse records: those for the renderer it runs on.
struct PrismalPlatform
{
    GfxDeviceRenderer renderer = kGfxRendererNull;
    int featureLevelClass = 3; // Direct3D 11 only: below 3 a 9.x feature level
};

// Whether a sub-program written for the platform string runs on that renderer.
bool IsSubProgramForPlatform(const PrismalPlatform& platform, const std::string& platformString);

class PrismalParser
{
public:
    PrismalParser(const char* text, size_t length, const PrismalPlatform& platform, ShaderErrorList& errors);
    ~PrismalParser();

    PrismalParseResult Parse();
    // The shader (none unless the text was accepted); the caller takes it.
    std::unique_ptr<ParserShader> TakeShader() { return std::move(m_Shader); }
    // The name from the "Shader" header, known as soon as it was read.
    const std::string& GetShaderName() const { return m_ShaderName; }

    // The deepest nesting a parse accepts, counted in grammar stack entries as a table-driven parser
    // of this grammar would hold them.
    static const int kMaxStackEntries = 10000;

private:
    // Tokens.
    void Advance();
    bool Accept(int token);
    bool Expect(int token);
    bool Fail();
    bool ExpectString(std::string& out);
    bool ExpectNumber(float& out);
    bool ExpectInteger(int& out);
    int Line() const { return m_Scanner.GetLine(); }
    ParserState& Scope() { return m_Scopes.back(); }
    void PushScope() { m_Scopes.push_back(Scope()); }
    bool EnterNesting(int entries);

    // Shader, properties and items.
    bool ParseShader();
    bool ParseProperties();
    bool ParseProperty(ParserProperty& property);
    bool ParseDefaultVector(float out[4]);
    bool ParseTextureOptions(ParserProperty& property);
    bool ParseItems();
    bool ParseFallback();
    bool ParseSubShader();
    bool ParsePass(ParserSubShader& subShader);
    bool ParseGrabPass(ParserSubShader& subShader);

    // State statements.
    bool IsStateStatement(int token) const;
    bool ParseStateStatement();
    bool ParseTags(ParserTags& into);
    bool ParseBindChannels();
    // Fog and Material blocks: a scope copied from the current one; at "}" only the block's own fields
    // go back. An item parser gives 1 for an item read, 0 for none, -1 for a failure.
    bool ParseStateBlock(int (PrismalParser::*parseItem)(ParserState&),
                         void (*copyBack)(ParserState& scope, const ParserState& block));
    int ParseMaterialItem(ParserState& block);
    int ParseFogItem(ParserState& block);
    bool ParseMaterialBlock();
    bool ParseFogBlock();
    bool ParseBlend();
    bool ParseBlendOp();
    bool ParseOnOff(bool& out);
    bool ParseFloatValue(ShaderFloatValue& out);
    bool ParseVectorValue(ShaderVectorValue& out);

    // Texture stages.
    bool ParseTextureStage(std::vector<ParserTextureStage>& stages);
    bool ParseCombiner(unsigned& word);
    bool ParseCombinerSource(int& source);

    // Program blocks (PrismalProgramBlocks.cpp).
    bool ParseProgram();
    bool ParseSubProgram(ParserProgram& program);
    bool ParseSubProgramItem(ParserSubProgram* record);
    void ReportNegative(const char* what, const std::string& name, int& out, int line);
    void ClearProgramSlots();

    PrismalScanner m_Scanner;
    PrismalPlatform m_Platform;
    ShaderErrorList& m_Errors;
    int m_Token = kTokenEnd; // lookahead
    PrismalTokenValue m_Value;
    std::unique_ptr<ParserShader> m_Shader;
    std::string m_ShaderName;
    std::vector<ParserState> m_Scopes;
    std::unique_ptr<ParserProgram> m_ProgramSlots[kParserProgramSlotCount];
    int m_StackEntries = 0;
    PrismalParseResult m_Result = kPrismalParseAccepted;
};
