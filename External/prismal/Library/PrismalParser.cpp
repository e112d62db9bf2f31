/*
 * Turns shader text into a ParserShader by recursive descent with one token of lookahead, held in
 * m_Token and m_Value. Parse reads the first token, then ParseShader passes control down through
 * items, subshaders and passes to the methods for state and texture stages. Render state collects
 * in the top entry of m_Scopes, so pushes and pops have to pair up on every successful path. The
 * first failure is reported once and travels up as false; Parse then drops the partial shader and
 * empties the scope stack. Payloads in m_Value belong to the current token and must be read before
 * Advance.
 */
#include "External/prismal/Library/PrismalParser.h"

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderChannelNames.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderTags.h"
#include "Runtime/Utilities/Saturate.h"

// Index
//   [Tokens]          lookahead, expectations, the one "syntax error"
//   [Shader]          header, properties, items and categories, subshaders, passes
//   [State]           state statements, tags, channel bindings, fog and material blocks, values
//   [Texture stages]  SetTexture blocks and combiners

namespace
{
// Only ASCII letters change, whatever the locale; other bytes pass through untouched. Taking the
// string by value lets callers move a name in and assign the result back to the same variable.
std::string PrismalUpper(std::string text)
{
    for (char& c : text)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return text;
}

// A table-driven parser holds the shader's opening symbols, then a few for each open category.
const int kShaderStackEntries = 4;
// Charged when a category opens and given back when it closes, so depth counts and the number of
// siblings does not: three nested categories hold 4 + 3 * 4 = 16 entries, three in a row never
// more than 8.
const int kCategoryStackEntries = 4;
} // namespace

// ---------------------------------------------------------------------------------------------------
// [Tokens]

PrismalParser::PrismalParser(const char* text, size_t length, const PrismalPlatform& platform,
                             ShaderErrorList& errors)
    : m_Scanner(text, length, errors), m_Platform(platform), m_Errors(errors)
{
}

PrismalParser::~PrismalParser() = default;

void PrismalParser::Advance()
{
    // Callers often move the text out of m_Value, which leaves the string in an unspecified state,
    // so it is emptied before the scanner fills it again.
    m_Value.text.clear();
    m_Token = m_Scanner.Next(m_Value);
}

// Always returns false, so callers can write "return Fail()". Only the first call reports: an
// outer method may call it again after an inner one has failed, and neither the message nor the
// result code changes.
bool PrismalParser::Fail()
{
    if (m_Result == kPrismalParseAccepted)
    {
        m_Scanner.ReportError("syntax error");
        m_Result = kPrismalParseSyntaxError;
    }
    return false;
}

// A match also discards the token's payload. Where the payload matters, callers compare m_Token
// themselves, read m_Value and then call Advance.
bool PrismalParser::Accept(int token)
{
    if (m_Token != token)
        return false;
    Advance();
    return true;
}

bool PrismalParser::Expect(int token)
{
    return Accept(token) || Fail();
}

bool PrismalParser::ExpectString(std::string& out)
{
    if (m_Token != kTokenString)
        return Fail();
    // The move has to come before Advance, which clears the text. On a mismatch out keeps its old
    // value.
    out = std::move(m_Value.text);
    Advance();
    return true;
}

bool PrismalParser::ExpectNumber(float& out)
{
    if (m_Token != kTokenNumber)
        return Fail();
    out = m_Value.number;
    Advance();
    return true;
}

bool PrismalParser::ExpectInteger(int& out)
{
    float number;
    if (!ExpectNumber(number))
        return false;
    // Casting a float outside the int range is undefined behaviour in C++, so the conversion goes
    // through SaturateFloatToInt.
    out = SaturateFloatToInt(number);
    return true;
}

// Counts nesting against a fixed limit. Going over it sets its own result code, and because
// m_Result is then no longer accepted, a later Fail adds no "syntax error". The count is not
// rolled back on failure, since the parse ends there.
bool PrismalParser::EnterNesting(int entries)
{
    m_StackEntries += entries;
    if (m_StackEntries <= kMaxStackEntries)
        return true;
    m_Scanner.ReportError("memory exhausted");
    m_Result = kPrismalParseStackExhausted;
    return false;
}

// One object serves one parse: m_Result, m_StackEntries and the scanner's position are not reset
// here. The root scope must be in place before the first token is handled, because Scope() needs
// an entry to work on.
PrismalParseResult PrismalParser::Parse()
{
    m_Shader.reset(new ParserShader());
    m_Scopes.clear();
    m_Scopes.push_back(ParserState::MakeRoot());
    ClearProgramSlots();
    Advance();
    // A failed parse may have left half-filled records and unpopped scopes behind. Dropping the
    // shader and clearing the stack here is what lets the other methods return false without
    // cleaning up.
    if (!ParseShader())
        m_Shader.reset();
    ClearProgramSlots();
    m_Scopes.clear();
    return m_Result;
}

// ---------------------------------------------------------------------------------------------------
// [Shader]

bool PrismalParser::ParseShader()
{
    if (!Expect(kTokenShader) || m_Token != kTokenString)
        return Fail();
    // Copied, not moved, because the name is kept both in the parser and in the record.
    m_ShaderName = m_Value.text;
    m_Shader->name = m_ShaderName;
    Advance();
    if (!EnterNesting(kShaderStackEntries) || !Expect('{'))
        return false;
    // The properties block is optional and has this one place, ahead of all items; a second block,
    // or one after an item, ends in ParseItems as a syntax error.
    if (m_Token == kTokenProperties && !ParseProperties())
        return false;
    if (!ParseItems() || !Expect('}'))
        return false;
    // Text left over after the closing brace is an error too.
    return m_Token == kTokenEnd || Fail();
}

bool PrismalParser::ParseProperties()
{
    Advance();
    if (!Expect('{'))
        return false;
    // Collected locally and handed over only once the closing brace is seen. An empty block is
    // accepted and gives an empty list.
    std::vector<ParserProperty> properties;
    while (m_Token == kTokenBracketedName || m_Token == kTokenIdentifier)
    {
        properties.emplace_back();
        if (!ParseProperty(properties.back()))
            return false;
    }
    if (!Expect('}'))
        return false;
    m_Shader->properties = std::move(properties);
    return true;
}

bool PrismalParser::ParseProperty(ParserProperty& property)
{
    // Any number of bracketed attributes may precede the name. The one recognised here is matched
    // without regard to case; others are skipped silently.
    for (; m_Token == kTokenBracketedName; Advance())
    {
        if (PrismalUpper(m_Value.text) == "HIDEININSPECTOR")
            property.flags |= 1;
    }
    if (m_Token != kTokenIdentifier)
        return Fail();
    property.name = std::move(m_Value.text);
    Advance();
    if (!Expect('(') || !ExpectString(property.description) || !Expect(','))
        return false;
    // The type token decides how the rest is read, so its kind and its dimension payload are saved
    // before Advance overwrites them.
    int kind = m_Token;
    int dimension = m_Value.value;
    Advance();
    switch (kind)
    {
    case kTokenColor:
    case kTokenVector:
        property.kind = kind == kTokenColor ? kParserPropertyColor : kParserPropertyVector;
        return Expect(')') && Expect('=') && ParseDefaultVector(property.values);
    case kTokenFloat:
        if (!Expect(')') || !Expect('='))
            return false;
        // A float property whose default is in parentheses is recorded as a vector: Float) = (1,
        // 2, 3) gives the vector kind with values 1, 2, 3, 1.
        if (m_Token == '(')
        {
            property.kind = kParserPropertyVector;
            return ParseDefaultVector(property.values);
        }
        property.kind = kParserPropertyFloat;
        return ExpectNumber(property.values[0]);
    case kTokenRange:
        // The default goes to values[0] and the two limits to values[1] and values[2], though the
        // limits come first in the text: Range(0, 10)) = 5 is stored as 5, 0, 10.
        property.kind = kParserPropertyRange;
        return Expect('(') && ExpectNumber(property.values[1]) && Expect(',') &&
               ExpectNumber(property.values[2]) && Expect(')') && Expect(')') && Expect('=') &&
               ExpectNumber(property.values[0]);
    case kTokenTextureDimension:
        property.kind = kParserPropertyTexture;
        property.textureDimension = dimension;
        if (!Expect(')') || !Expect('=') || !ExpectString(property.defaultTextureName))
            return false;
        // The option block may be left out. When present, its opening brace is still the current
        // token on entry to ParseTextureOptions.
        return m_Token != '{' || ParseTextureOptions(property);
    default:
        return Fail();
    }
}

bool PrismalParser::ParseDefaultVector(float out[4])
{
    if (!Expect('(') || !ExpectNumber(out[0]) || !Expect(',') || !ExpectNumber(out[1]) || !Expect(',') ||
        !ExpectNumber(out[2]))
        return false;
    // Three numbers are enough, the fourth being 1 unless given: (0.5, 0.2, 0) yields 0.5, 0.2, 0,
    // 1.
    out[3] = 1.0f;
    if (Accept(',') && !ExpectNumber(out[3]))
        return false;
    return Expect(')');
}

bool PrismalParser::ParseTextureOptions(ParserProperty& property)
{
    Advance();
    // Options come in any order, and a repeated one replaces the earlier value. The first token
    // that is not an option must be the closing brace.
    for (;;)
    {
        switch (m_Token)
        {
        case kTokenTexGen:
            Advance();
            if (m_Token != kTokenTexGenMode)
                return Fail();
            property.texGenMode = m_Value.value;
            Advance();
            break;
        case kTokenMatrix:
            Advance();
            if (m_Token != kTokenBracketedName)
                return Fail();
            property.textureMatrixName = std::move(m_Value.text);
            Advance();
            break;
        case kTokenLightmapMode:
        case kTokenTextureDimension: // the dimension in the parentheses wins
            Advance();
            break;
        default:
            return Expect('}');
        }
    }
}

// Loops until a closing brace that matches no open category, and leaves that brace for
// ParseShader. In the switch, "break" means an item was finished and marks the enclosing category,
// while "continue" skips the marking.
bool PrismalParser::ParseItems()
{
    // Categories nest without recursion: each open one keeps its scope on the scope stack and, here,
    // whether an item has started in it (state statements may only come before the items).
    std::vector<bool> itemsStarted;
    for (;;)
    {
        switch (m_Token)
        {
        case kTokenCategory:
            Advance();
            if (!Expect('{') || !EnterNesting(kCategoryStackEntries))
                return false;
            PushScope();
            itemsStarted.push_back(false);
            // Marking now would hit the category just opened and forbid its state statements. The
            // enclosing one is marked later, when this category closes and its own flag has been
            // popped.
            continue;
        case '}':
            // With no category open, the brace belongs to the shader itself and stays unconsumed.
            if (itemsStarted.empty())
                return true;
            Advance();
            m_Scopes.pop_back();
            itemsStarted.pop_back();
            m_StackEntries -= kCategoryStackEntries;
            break;
        case kTokenSubShader:
            if (!ParseSubShader())
                return false;
            break;
        case kTokenFallback:
            if (!ParseFallback())
                return false;
            break;
        case kTokenDependency:
        {
            Advance();
            std::pair<std::string, std::string> dependency;
            if (!ExpectString(dependency.first) || !Expect('=') || !ExpectString(dependency.second))
                return false;
            // Source order is kept, and duplicates are not merged.
            m_Shader->dependencies.push_back(std::move(dependency));
            break;
        }
        case kTokenCustomEditor:
            Advance();
            if (!ExpectString(m_Shader->customEditorName))
                return false;
            break;
        default:
            // State is refused directly under the shader, where no category is open, and in a
            // category that already has an item. So Category { Cull Off SubShader {...} } parses,
            // but the same with Cull Off after the subshader fails.
            if (itemsStarted.empty() || itemsStarted.back() || !IsStateStatement(m_Token))
                return Fail();
            if (!ParseStateStatement())
                return false;
            continue;
        }
        if (!itemsStarted.empty())
            itemsStarted.back() = true;
    }
}

bool PrismalParser::ParseFallback()
{
    Advance();
    if (Accept(kTokenOff))
    {
        m_Shader->fallbackOff = true;
        return true;
    }
    if (!ExpectString(m_Shader->fallbackName))
        return false;
    // A number after a comma is accepted for its syntax and then dropped.
    float ignored;
    return !Accept(',') || ExpectNumber(ignored);
}

bool PrismalParser::ParseSubShader()
{
    Advance();
    if (!Expect('{'))
        return false;
    PushScope();
    std::unique_ptr<ParserSubShader> subShader(new ParserSubShader());
    // Each round reads a run of state statements and then one pass. State written between two
    // passes lands in the subshader's scope after the earlier pass has already taken its own.
    for (;;)
    {
        int statements = 0;
        for (; IsStateStatement(m_Token); ++statements)
        {
            if (!ParseStateStatement())
                return false;
        }
        if (m_Token == kTokenPass || m_Token == kTokenGrabPass || m_Token == kTokenUsePass)
        {
            if (!ParsePass(*subShader))
                return false;
            continue;
        }
        // The count restarts each round, so the brace is accepted only straight after a pass.
        // State, pass, brace works: the second round counts 0. State after the last pass, or a
        // subshader with no pass, is a syntax error.
        if (m_Token == '}' && statements == 0 && !subShader->passes.empty())
            break;
        return Fail();
    }
    // Tags and level must be read before the pop, after which Scope() is the enclosing scope.
    subShader->tags = Scope().tags;
    subShader->lod = Scope().lod;
    m_Scopes.pop_back();
    Advance();
    m_Shader->subShaders.push_back(std::move(subShader));
    return true;
}

// Handles all three pass forms. A use pass is just a string and touches no scope; a normal pass
// gets its own scope and program slots, which move into the record at its end.
bool PrismalParser::ParsePass(ParserSubShader& subShader)
{
    if (m_Token == kTokenGrabPass)
        return ParseGrabPass(subShader);
    std::unique_ptr<ParserPass> pass(new ParserPass());
    if (m_Token == kTokenUsePass)
    {
        Advance();
        pass->kind = kParserPassUse;
        if (!ExpectString(pass->useName))
            return false;
        subShader.passes.push_back(std::move(pass));
        return true;
    }
    Advance();
    if (!Expect('{'))
        return false;
    PushScope();
    // The slots are shared by the whole parser, so they are cleared to keep a program from outside
    // this pass from ending up in it.
    ClearProgramSlots();
    while (IsStateStatement(m_Token))
    {
        if (!ParseStateStatement())
            return false;
    }
    // Order is fixed: once a texture stage has been read, a further state statement fails at the
    // brace test below.
    while (m_Token == kTokenSetTexture)
    {
        if (!ParseTextureStage(pass->stages))
            return false;
    }
    if (m_Token != '}')
        return Fail();
    // The scope is discarded right after, so its contents can be moved out instead of copied. This
    // has to precede the pop.
    pass->state = std::move(m_Scopes.back());
    m_Scopes.pop_back();
    for (int slot = 0; slot < kParserProgramSlotCount; ++slot)
        pass->programs[slot] = std::move(m_ProgramSlots[slot]);
    Advance();
    subShader.passes.push_back(std::move(pass));
    return true;
}

// Grab passes push no scope and leave the record's state at its defaults. Name, tags and texture
// string may come in any order and more than once; a later name or texture replaces the earlier
// one.
bool PrismalParser::ParseGrabPass(ParserSubShader& subShader)
{
    Advance();
    if (!Expect('{'))
        return false;
    std::unique_ptr<ParserPass> pass(new ParserPass());
    pass->kind = kParserPassGrab;
    for (;;)
    {
        if (m_Token == kTokenTags)
        {
            ParserTags block;
            if (!ParseTags(block))
                return false;
            // insert keeps existing entries, so across several tag blocks the first value of a tag
            // stays, although inside a single block the last one wins.
            pass->grabTags.insert(block.begin(), block.end());
        }
        else if (m_Token == kTokenName)
        {
            Advance();
            if (!ExpectString(pass->grabName))
                return false;
            pass->grabName = PrismalUpper(std::move(pass->grabName));
        }
        else if (m_Token == kTokenString)
            ExpectString(pass->grabTexture);
        else
            break;
    }
    if (!Expect('}'))
        return false;
    subShader.passes.push_back(std::move(pass));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// [State]

bool PrismalParser::IsStateStatement(int token) const
{
    // Decides where the state loops of subshaders and passes stop. It must agree with
    // ParseStateStatement: a token listed here but not handled there ends in a syntax error, and
    // one handled there but not listed is never reached.
    switch (token)
    {
    case kTokenLOD:
    case kTokenName:
    case kTokenTags:
    case kTokenBindChannels:
    case kTokenMaterial:
    case kTokenFog:
    case kTokenColor:
    case kTokenLighting:
    case kTokenAlphaToMask:
    case kTokenSeparateSpecular:
    case kTokenZWrite:
    case kTokenZTest:
    case kTokenAlphaTest:
    case kTokenCull:
    case kTokenBlend:
    case kTokenBlendOp:
    case kTokenColorMask:
    case kTokenColorMaterial:
    case kTokenOffset:
    case kTokenProgram:
        return true;
    default:
        return false;
    }
}

bool PrismalParser::ParseStateStatement()
{
    // Block statements are dispatched with their keyword still current, because those methods skip
    // it themselves; the simple ones share the Advance below. A new block statement belongs above
    // that line.
    int statement = m_Token;
    if (statement == kTokenTags)
    {
        ParserTags block;
        if (!ParseTags(block))
            return false;
        // Tags already in the scope (inherited, or from an earlier statement) keep their values.
        Scope().tags.insert(block.begin(), block.end());
        return true;
    }
    if (statement == kTokenBindChannels)
        return ParseBindChannels();
    if (statement == kTokenMaterial)
        return ParseMaterialBlock();
    if (statement == kTokenFog)
        return ParseFogBlock();
    if (statement == kTokenProgram)
        return ParseProgram();
    Advance();
    // None of the cases below pushes or pops a scope, so the reference stays valid throughout the
    // switch.
    ParserState& state = Scope();
    switch (statement)
    {
    case kTokenLOD:
        return ExpectInteger(state.lod);
    case kTokenName:
        if (!ExpectString(state.name))
            return false;
        state.name = PrismalUpper(std::move(state.name));
        return true;
    case kTokenColor:
        return ParseVectorValue(state.color);
    case kTokenLighting:
        return ParseOnOff(state.lighting);
    case kTokenAlphaToMask:
        return ParseOnOff(state.alphaToMask);
    case kTokenSeparateSpecular:
        return ParseOnOff(state.separateSpecular);
    case kTokenZWrite:
        return ParseOnOff(state.depthWrite);
    case kTokenZTest:
        if (m_Token != kTokenComparison && m_Token != kTokenOff)
            return Fail();
        // Off is a token of its own without a comparison payload, so it is mapped to 0 by hand.
        // Cull treats it the same way.
        state.depthTest = m_Token == kTokenOff ? 0 : m_Value.value;
        Advance();
        return true;
    case kTokenAlphaTest:
        if (Accept(kTokenOff))
        {
            // Only the function is reset; the reference value stays as it was.
            state.alphaTestFunction = 0;
            return true;
        }
        if (m_Token != kTokenComparison)
            return Fail();
        state.alphaTestFunction = m_Value.value;
        Advance();
        return ParseFloatValue(state.alphaTestReference);
    case kTokenCull:
        if (m_Token != kTokenCullMode && m_Token != kTokenOff)
            return Fail();
        state.cullMode = m_Token == kTokenOff ? 0 : m_Value.value;
        Advance();
        return true;
    case kTokenBlend:
        return ParseBlend();
    case kTokenBlendOp:
        return ParseBlendOp();
    case kTokenColorMask:
        if (m_Token != kTokenColorMaskBits)
            return Fail();
        state.colorMask = m_Value.value;
        Advance();
        return true;
    case kTokenColorMaterial:
        if (m_Token != kTokenColorMaterialMode)
            return Fail();
        state.colorMaterial = m_Value.value;
        Advance();
        return true;
    case kTokenOffset:
        // A failure after the comma leaves the factor already written, which does no harm since
        // the whole shader is then dropped.
        return ExpectNumber(state.offsetFactor) && Expect(',') && ExpectNumber(state.offsetUnits);
    default:
        return Fail();
    }
}

bool PrismalParser::ParseTags(ParserTags& block)
{
    Advance();
    if (!Expect('{'))
        return false;
    while (m_Token == kTokenIdentifier || m_Token == kTokenString)
    {
        // Name and value must be the same kind of token, both quoted or both bare: "A" = "B" and A
        // = B parse, "A" = B does not.
        int kind = m_Token;
        std::string name = std::move(m_Value.text);
        Advance();
        if (!Expect('=') || m_Token != kind)
            return Fail();
        // Within one block a later tag of the same name wins.
        block[GetShaderTagID(name)] = GetShaderTagID(m_Value.text);
        Advance();
    }
    return Expect('}');
}

namespace
{
// Which bind targets a shader channel may feed.
bool IsValidChannelBinding(int channel, int target)
{
    // These targets take whatever channel is given, even the -1 of an unknown name.
    if (target >= 13 && target <= 28)
        return true;
    // Below 13 the pairs are fixed: channel 3 may feed target 6 but not target 2, and an unknown
    // channel falls to the default and is refused.
    switch (channel)
    {
    case 0:
        return target == 1;
    case 1:
        return target == 3;
    case 2:
        return target == 2;
    case 3:
    case 4:
    case 5:
        return target >= 4 && target <= 12;
    default:
        return false;
    }
}
} // namespace

// Needs at least one Bind. Entries gather in a local table and are merged into the scope only
// after the block has closed; a target bound twice takes the later channel.
bool PrismalParser::ParseBindChannels()
{
    Advance();
    if (!Expect('{') || m_Token != kTokenBind)
        return Fail();
    ParserBindings block;
    while (Accept(kTokenBind))
    {
        std::string channelName;
        if (!ExpectString(channelName) || !Expect(',') || m_Token != kTokenBindTarget)
            return Fail();
        int channel = GetShaderChannelFromName(channelName);
        int target = m_Value.value;
        Advance();
        // A refused pair is recorded as an error but does not stop the parse: the entry is left
        // out and reading goes on.
        if (IsValidChannelBinding(channel, target))
            block.Bind(channel, target);
        else
            m_Errors.Add("Invalid channel binding (" + std::to_string(channel) + " to " +
                             std::to_string(target) + ")",
                         0, false);
    }
    if (!Expect('}'))
        return false;
    ParserBindings& scope = Scope().bindings;
    for (int target = 1; target < kParserBindTargetCount; ++target)
    {
        // Targets still at -1 are skipped, so the scope keeps its earlier channel for them. An
        // entry with channel 0 on target 1 sets bit 1 of the scope's targetMask and bit 0 of its
        // sourceMask.
        if (block.channels[target] != -1)
            scope.Bind(block.channels[target], target);
    }
    return true;
}

// Runs a braced block on a scope of its own, then lets copyBack carry selected fields to the scope
// below. parseItem returns 1 for an item read, 0 when the token starts no item, and -1 after a
// failure already reported.
bool PrismalParser::ParseStateBlock(int (PrismalParser::*parseItem)(ParserState&),
                                    void (*copyBack)(ParserState& scope, const ParserState& block))
{
    Advance();
    if (!Expect('{'))
        return false;
    PushScope();
    for (int parsed; (parsed = (this->*parseItem)(Scope())) != 0;)
    {
        if (parsed < 0)
            return false;
    }
    if (!Expect('}'))
        return false;
    // The block is moved out and popped first, so that Scope() in the next call is the enclosing
    // scope and not the block itself.
    ParserState block = std::move(m_Scopes.back());
    m_Scopes.pop_back();
    copyBack(Scope(), block);
    return true;
}

int PrismalParser::ParseMaterialItem(ParserState& block)
{
    // The token picks the field to fill. Nothing is consumed unless it matches, so a return of 0
    // leaves the token for the closing brace test in ParseStateBlock.
    ShaderVectorValue* colour = m_Token == kTokenAmbient    ? &block.ambient
                                : m_Token == kTokenDiffuse  ? &block.diffuse
                                : m_Token == kTokenSpecular ? &block.specular
                                : m_Token == kTokenEmission ? &block.emission
                                                            : nullptr;
    if (colour)
    {
        Advance();
        return ParseVectorValue(*colour) ? 1 : -1;
    }
    if (Accept(kTokenShininess))
        return ParseFloatValue(block.shininess) ? 1 : -1;
    return 0;
}

int PrismalParser::ParseFogItem(ParserState& block)
{
    if (Accept(kTokenColor))
        return ParseVectorValue(block.fogColor) ? 1 : -1;
    if (Accept(kTokenMode))
    {
        if (m_Token != kTokenFogMode)
        {
            // Fail returns a bool, whose false would read as 0, "no item", so the -1 is returned
            // separately.
            Fail();
            return -1;
        }
        block.fogMode = m_Value.value;
        Advance();
        return 1;
    }
    if (Accept(kTokenDensity))
        return ParseFloatValue(block.fogDensity) ? 1 : -1;
    // The conditional operator binds more loosely than &&, so the 1 or -1 covers the whole chain:
    // start, comma and end.
    if (Accept(kTokenRange))
        return ParseFloatValue(block.fogStart) && Expect(',') && ParseFloatValue(block.fogEnd) ? 1 : -1;
    return 0;
}

bool PrismalParser::ParseMaterialBlock()
{
    // The lambda must stay without captures, or it would not convert to the plain function pointer
    // that ParseStateBlock takes. Fields not listed here are lost with the block's scope.
    return ParseStateBlock(&PrismalParser::ParseMaterialItem, [](ParserState& scope, const ParserState& block) {
        scope.ambient = block.ambient;
        scope.diffuse = block.diffuse;
        scope.specular = block.specular;
        scope.emission = block.emission;
        scope.shininess = block.shininess;
    });
}

bool PrismalParser::ParseFogBlock()
{
    // All five fields are copied whether or not the block named them; unnamed ones bring along the
    // value the pushed scope began with.
    return ParseStateBlock(&PrismalParser::ParseFogItem, [](ParserState& scope, const ParserState& block) {
        scope.fogColor = block.fogColor;
        scope.fogMode = block.fogMode;
        scope.fogDensity = block.fogDensity;
        scope.fogStart = block.fogStart;
        scope.fogEnd = block.fogEnd;
    });
}

bool PrismalParser::ParseBlend()
{
    ParserState& state = Scope();
    if (Accept(kTokenOff))
    {
        // Factors 1 and 0 mean source * 1 + destination * 0, which is plain overwriting. The blend
        // operations are left alone.
        state.blendSource = state.blendSourceAlpha = 1;
        state.blendDestination = state.blendDestinationAlpha = 0;
        return true;
    }
    // Factors are held locally, so the state changes only when the full statement has been read.
    int factors[4];
    for (int i = 0; i < 2; ++i)
    {
        if (m_Token != kTokenBlendFactor)
            return Fail();
        factors[i] = m_Value.value;
        Advance();
    }
    // Alpha follows colour unless a second pair is given: factors A B become A, B, A, B, while A
    // B, C D become A, B, C, D.
    factors[2] = factors[0];
    factors[3] = factors[1];
    if (Accept(','))
    {
        for (int i = 2; i < 4; ++i)
        {
            if (m_Token != kTokenBlendFactor)
                return Fail();
            factors[i] = m_Value.value;
            Advance();
        }
    }
    state.blendSource = factors[0];
    state.blendDestination = factors[1];
    state.blendSourceAlpha = factors[2];
    state.blendDestinationAlpha = factors[3];
    return true;
}

bool PrismalParser::ParseBlendOp()
{
    if (m_Token != kTokenBlendOperation)
        return Fail();
    ParserState& state = Scope();
    // Sets both operations at once; a second operation after a comma then replaces only the alpha
    // one.
    state.blendOperation = state.blendOperationAlpha = m_Value.value;
    Advance();
    if (!Accept(','))
        return true;
    if (m_Token != kTokenBlendOperation)
        return Fail();
    state.blendOperationAlpha = m_Value.value;
    Advance();
    return true;
}

bool PrismalParser::ParseOnOff(bool& out)
{
    if (m_Token != kTokenOn && m_Token != kTokenOff)
        return Fail();
    // The value is worked out before Advance, while the token is still the current one.
    out = m_Token == kTokenOn;
    Advance();
    return true;
}

// Reads a literal number or a bracketed property name. Both fields are written because out may
// hold an earlier setting: the root's fog density is bound to a property, and a literal 0.5 must
// reset nameID to -1 to remove that binding.
bool PrismalParser::ParseFloatValue(ShaderFloatValue& out)
{
    if (m_Token == kTokenBracketedName)
    {
        out.val = 0.0f;
        out.nameID = MakeFastPropertyName(m_Value.text.c_str()).index;
        Advance();
        return true;
    }
    out.nameID = -1;
    return ExpectNumber(out.val);
}

bool PrismalParser::ParseVectorValue(ShaderVectorValue& out)
{
    // Starts from a fresh value so that no old binding, of the whole vector or of one component,
    // survives. One property can supply the whole vector, or each component in parentheses can be
    // a number or a property of its own.
    out = ShaderVectorValue();
    if (m_Token == kTokenBracketedName)
    {
        out.nameID = MakeFastPropertyName(m_Value.text.c_str()).index;
        Advance();
        return true;
    }
    if (!Expect('('))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        if ((i > 0 && !Expect(',')) || !ParseFloatValue(out.components[i]))
            return false;
    }
    // With only three components the last is 1, so (1, 0, 0) reads as (1, 0, 0, 1).
    out.components[3].val = 1.0f;
    if (Accept(',') && !ParseFloatValue(out.components[3]))
        return false;
    return Expect(')');
}

// ---------------------------------------------------------------------------------------------------
// [Texture stages]

bool PrismalParser::ParseTextureStage(std::vector<ParserTextureStage>& stages)
{
    Advance();
    if (m_Token != kTokenBracketedName)
        return Fail();
    ParserTextureStage stage;
    stage.textureName = MakeFastPropertyName(m_Value.text.c_str()).index;
    Advance();
    // The block is optional; without it the stage keeps the default combiner words from its
    // declaration.
    if (Accept('{'))
    {
        for (;;)
        {
            if (Accept(kTokenConstantColor))
            {
                if (!ParseVectorValue(stage.constantColor))
                    return false;
                stage.hasConstantColor = true;
            }
            else if (Accept(kTokenCombine))
            {
                if (!ParseCombiner(stage.colorCombiner))
                    return false;
                // Colour and alpha share one combiner unless a comma introduces a second. Each
                // further combine statement replaces both words.
                stage.alphaCombiner = stage.colorCombiner;
                if (Accept(','))
                {
                    // A lone source of value 1 parses to 0x01010000, and the OR below makes it
                    // 0x01050004, the same word as the default alphaCombiner.
                    if (!ParseCombiner(stage.alphaCombiner))
                        return false;
                    // The alpha combiner's outer sources always read alpha.
                    stage.alphaCombiner |= 0x00040004;
                }
            }
            else if (Accept(kTokenMatrix))
            {
                if (m_Token != kTokenBracketedName)
                    return Fail();
                stage.matrixName = MakeFastPropertyName(m_Value.text.c_str()).index;
                Advance();
            }
            else
                break;
        }
        if (!Expect('}'))
            return false;
    }
    // Stages are stored in source order, and only after their block has closed properly.
    stages.push_back(stage);
    return true;
}

// Reads one source, optionally written as one minus it. That form sets bit 3, so source value 1
// becomes 9.
bool PrismalParser::ParseCombinerSource(int& source)
{
    int oneMinus = 0;
    if (Accept(kTokenOne))
    {
        if (!Expect('-'))
            return false;
        oneMinus = 8;
    }
    if (m_Token != kTokenCombinerSource)
        return Fail();
    source = m_Value.value | oneMinus;
    Advance();
    return true;
}

// Packs a combiner into one word: scale in bits 24 to 31, first source in 16 to 23, operation in 8
// to 15, last source in 0 to 7. Three-source forms have bit 7 of the operation set and carry the
// middle source in its low bits: sources 1 * 2 + 3 give 0x0101A203.
bool PrismalParser::ParseCombiner(unsigned& word)
{
    int first, middle = 0, last = 0, operation = 0;
    if (!ParseCombinerSource(first))
        return false;
    if (Accept('*'))
    {
        if (!ParseCombinerSource(middle))
            return false;
        if (Accept('+'))
        {
            // A minus directly after the plus is a separate form, hence two codes. The middle
            // source is added below: for source 2, 0xA0 becomes 0xA2 and 0xC0 becomes 0xC2.
            operation = Accept('-') ? 0xC0 : 0xA0;
            if (!ParseCombinerSource(last))
                return false;
            operation |= middle;
        }
        else if (Accept('-'))
        {
            if (!ParseCombinerSource(last))
                return false;
            operation = 0xE0 | middle;
        }
        else
        {
            // In a plain product there is no third source, so the second factor goes to the last
            // slot: 1 * 2 with the double suffix gives 0x02010102.
            operation = 1;
            last = middle;
        }
    }
    else if (Accept('+'))
    {
        // Two-source forms use small codes without bit 7, and leave the middle source out.
        operation = Accept('-') ? 3 : 2;
        if (!ParseCombinerSource(last))
            return false;
    }
    else if (Accept('-'))
    {
        operation = 4;
        if (!ParseCombinerSource(last))
            return false;
    }
    else if (m_Token == kTokenDot3 || m_Token == kTokenDot3RGBA)
    {
        operation = m_Token == kTokenDot3 ? 6 : 7;
        Advance();
        if (!ParseCombinerSource(last))
            return false;
    }
    else if (Accept(kTokenLerp))
    {
        // The blend source in the parentheses is taken straight from the token, so the one-minus
        // form is not accepted there. Sources 1 lerp(2) 3 give 0x01018203.
        if (!Expect('(') || m_Token != kTokenCombinerSource)
            return Fail();
        operation = 0x80 | m_Value.value;
        Advance();
        if (!Expect(')') || !ParseCombinerSource(last))
            return false;
    }
    // The suffix applies to whichever form was read, a lone source included; without one the scale
    // is 1.
    unsigned scale = 1;
    if (Accept(kTokenDouble))
        scale = 2;
    else if (Accept(kTokenQuad))
        scale = 4;
    word = (scale << 24) | (unsigned(first) << 16) | (unsigned(operation) << 8) | unsigned(last);
    return true;
}
