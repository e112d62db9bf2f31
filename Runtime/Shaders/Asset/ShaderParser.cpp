/*
 * Shader text becomes a runtime shader in two stages: the grammar fills a parse-side record, then,
 * when that raised no errors, the builders walk it from shader to subshader to pass to program
 * slot to sub-program. One error list runs through both stages, and each subshader gathers the
 * property ids its passes refer to while they are built. Use passes, dependencies and fallbacks
 * are looked up through the caller's dependency list, and such a lookup may parse another shader
 * in the middle of this build. Programs and subshaders that cannot be used are left out along the
 * way, and null comes back when no subshader remains.
 */
#include "Runtime/Shaders/Asset/ShaderParser.h"

#include "External/prismal/Library/PrismalParser.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Utilities/Saturate.h"

#include <climits>

// Index
//   [Driver]      ParseShader
//   [Properties]  the default property sheet
//   [Passes]      normal, grab and use passes
//   [Programs]    program variants from the recorded sub-programs

namespace
{
// The used-property list of a subshader: every id once.
void AddUsedProperty(SubShader& subShader, int id)
{
    // An id of -1 means the value names no property, so there is nothing to record.
    if (id == -1)
        return;
    for (int used : subShader.usedProperties)
    {
        if (used == id)
            return;
    }
    subShader.usedProperties.push_back(id);
}

// A vector may be driven by one property as a whole or by separate ones per component, so the ids
// of both levels are offered; AddUsedProperty drops the -1s and the repeats.
void AddUsedVector(SubShader& subShader, const ShaderVectorValue& value)
{
    AddUsedProperty(subShader, value.nameID);
    for (const ShaderFloatValue& component : value.components)
        AddUsedProperty(subShader, component.nameID);
}

// ---------------------------------------------------------------------------------------------------
// [Properties]

ShaderPropertySheet* BuildDefaultProperties(const ParserShader& parsed)
{
    ShaderPropertySheet* sheet = new ShaderPropertySheet();
    for (const ParserProperty& property : parsed.properties)
    {
        FastPropertyName name = MakeFastPropertyName(property.name.c_str());
        switch (property.kind)
        {
        // Colours and vectors both go in through SetVector; the mark is all that tells a colour
        // apart afterwards.
        case kParserPropertyColor:
            sheet->MarkColor(name);
            sheet->SetVector(name, property.values);
            break;
        case kParserPropertyVector:
            sheet->SetVector(name, property.values);
            break;
        // A range ends up as a plain float: only values[0] reaches the sheet.
        case kParserPropertyFloat:
        case kParserPropertyRange:
            sheet->SetFloat(name, property.values[0]);
            break;
        case kParserPropertyTexture:
        {
            TexEnv texEnv;
            // No texture is bound yet, so the bound dimension starts out equal to the declared
            // one.
            texEnv.declaredDimension = texEnv.boundDimension = property.textureDimension;
            texEnv.texGenMode = property.texGenMode;
            texEnv.defaultTextureName = MakeFastPropertyName(property.defaultTextureName.c_str());
            // Only a property that names a matrix gives up the identity matrix; the others keep
            // the defaults of TexEnv for both fields.
            if (!property.textureMatrixName.empty())
            {
                texEnv.matrixName = MakeFastPropertyName(property.textureMatrixName.c_str());
                texEnv.identityMatrix = false;
            }
            sheet->SetTexEnv(name, texEnv);
            break;
        }
        }
    }
    return sheet;
}

// ---------------------------------------------------------------------------------------------------
// [Programs]

int ConstantBufferBindIndex(const ParserSubProgram& sub, const std::string& name)
{
    // The first binding of that name wins; -1 tells the caller that the buffer has no bind index.
    for (const ParserBufferParam& binding : sub.constantBufferBindings)
    {
        if (binding.name == name)
            return binding.index;
    }
    return -1;
}

// bufferIndex is what AddConstantBuffer returned, or -1 for values outside any constant buffer.
// Matrices reuse the vector record: its count is passed as one dimension of the matrix, while the
// other is fixed at 4.
void AddValueParams(GpuProgramParameters& params, const ParserConstantBuffer& values, int bufferIndex)
{
    for (const ParserVectorParam& vector : values.vectors)
        params.AddVectorParam(vector.index, vector.count, vector.name.c_str(), bufferIndex);
    for (const ParserVectorParam& matrix : values.matrices)
        params.AddMatrixParam(matrix.index, matrix.name.c_str(), matrix.count, 4, bufferIndex);
}

// Returns null for text the device cannot use; otherwise the caller owns the program. Vertex
// channels are settled before the GLSL early return, so GLSL programs have them too, while the
// parameters below are filled in for the other program types only.
ShaderProgram* BuildShaderProgram(const ParserSubProgram& sub, ShaderErrorList& errors)
{
    if (!IsGpuProgramUsable(sub.text))
        return nullptr;
    ShaderProgram* program = new ShaderProgram(sub.text, errors);
    ChannelAssigns& channels = program->GetChannels();
    // Channels the program already has after construction take precedence. The parsed bindings are
    // used only when it has none; -1 marks an unbound target, and target 0 is skipped here as it
    // is for the pass channels.
    if (channels.IsEmpty())
    {
        for (int target = 1; target < kParserBindTargetCount; ++target)
        {
            if (sub.bindings.channels[target] != -1)
                channels.Bind(ShaderChannel(sub.bindings.channels[target]), VertexComponent(target));
        }
        // With no bindings from either source, the vertex channel is bound so that the program
        // never ends up with an empty set.
        if (channels.IsEmpty())
            channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    // A GLSL program's uniforms are found by the device in the linked program when it is first bound;
    // marking its parameters ready here would leave it without any value.
    const GpuProgram* gpuProgram = program->GetGpuProgram();
    if (gpuProgram != nullptr && gpuProgram->GetGpuProgramType() == kGpuProgramGLSL)
        return program;
    GpuProgramParameters& params = program->GetParams();
    // Loose values are wrapped in a nameless buffer record so that AddValueParams serves them too;
    // -1 keeps them out of the real buffers.
    AddValueParams(params, ParserConstantBuffer{std::string(), 0, sub.vectors, sub.matrices}, -1);
    for (const ParserConstantBuffer& buffer : sub.constantBuffers)
    {
        // Buffers are made in whole 16-byte registers.
        int size = buffer.size > INT_MAX - 15 ? INT_MAX & ~15 : (buffer.size + 15) & ~15;
        // The rounding above turns 20 bytes into 32 and leaves 32 alone. Sizes over INT_MAX - 15
        // would overflow the addition, so they take 2147483632, the largest multiple of 16 an int
        // holds.
        int index =
            params.AddConstantBuffer(buffer.name.c_str(), size, ConstantBufferBindIndex(sub, buffer.name));
        // The device gets the same rounded size as the parameters, so the two agree on the buffer.
        // Without a device this step is skipped and the parameters are still built.
        if (IsGfxDevice())
            GetGfxDevice().AddConstantBuffer(MakeFastPropertyName(buffer.name.c_str()).index, size);
        AddValueParams(params, buffer, index);
    }
    params.MakeReady();
    for (const ParserTextureParam& texture : sub.textures)
        params.AddTextureParam(texture.index, texture.sampler, texture.name.c_str(), texture.dimension);
    // A program with too many value parameters is still returned, only marked; BuildNormalPass
    // later asks the whole set of variants whether it is supported.
    if (program->GetGpuProgram() &&
        int(params.GetValueParams().size()) > GetGraphicsCaps().maxProgramConstants)
        program->GetGpuProgram()->SetNotSupported(true);
    for (const ParserBufferParam& buffer : sub.buffers)
        params.AddBufferParam(buffer.index, buffer.name.c_str());
    return program;
}

// The caller owns the result. A sub-program whose text is unusable still adds its keyword set,
// with a null program.
ProgramVariants* BuildProgramVariants(const ParserProgram& parsed, ShaderErrorList& errors)
{
    static const int kShadowsNativeKeyword = GetShaderKeywordIndex("SHADOWS_NATIVE");
    ProgramVariants* variants = new ProgramVariants();
    for (const std::unique_ptr<ParserSubProgram>& sub : parsed.subPrograms)
    {
        // Skipped before anything is built, so on a device without native shadow maps these
        // sub-programs create no program and add no messages.
        if (IsShaderKeywordEnabled(sub->keywords, kShadowsNativeKeyword) &&
            !GetGraphicsCaps().hasNativeShadowMap)
            continue;
        variants->AddVariant(BuildShaderProgram(*sub, errors), sub->keywords);
    }
    return variants;
}

// ---------------------------------------------------------------------------------------------------
// [Passes]

ShaderPass* BuildNormalPass(const ParserPass& parsed, SubShader& subShader, ShaderErrorList& errors)
{
    const ParserState& state = parsed.state;
    ShaderPass* pass = new ShaderPass();
    pass->shininess = state.shininess;
    pass->lighting = state.lighting;
    pass->color = state.color;
    pass->diffuse = state.diffuse;
    pass->ambient = state.ambient;
    pass->specular = state.specular;
    pass->emission = state.emission;
    pass->separateSpecular = state.separateSpecular;
    pass->fogStart = state.fogStart;
    pass->fogEnd = state.fogEnd;
    pass->fogDensity = state.fogDensity;
    pass->fogColor = state.fogColor;
    pass->fogMode = state.fogMode;
    pass->colorMaterial = state.colorMaterial;
    pass->alphaTestReference = state.alphaTestReference;
    // The ids go to the subshader, not the pass, so its list covers all the normal passes built
    // into it. A new state value that can name a property must be added to one of these two loops,
    // or its property will be missing from the list.
    for (const ShaderFloatValue* value :
         {&state.shininess, &state.fogStart, &state.fogEnd, &state.fogDensity, &state.alphaTestReference})
        AddUsedProperty(subShader, value->nameID);
    for (const ShaderVectorValue* value :
         {&state.color, &state.diffuse, &state.ambient, &state.specular, &state.emission, &state.fogColor})
        AddUsedVector(subShader, *value);

    // The parse side holds plain values that are cast without a check, so its numbering and that
    // of the device enums have to change together.
    GfxBlendState& blend = pass->blendDesc;
    blend.srcBlend = BlendMode(state.blendSource);
    blend.dstBlend = BlendMode(state.blendDestination);
    blend.srcBlendAlpha = BlendMode(state.blendSourceAlpha);
    blend.dstBlendAlpha = BlendMode(state.blendDestinationAlpha);
    blend.blendOp = BlendOp(state.blendOperation);
    blend.blendOpAlpha = BlendOp(state.blendOperationAlpha);
    blend.renderTargetWriteMask = ColorWriteMask(state.colorMask);
    blend.alphaTest = CompareFunction(state.alphaTestFunction);
    blend.alphaToMask = state.alphaToMask;
    GfxDepthState depth;
    depth.depthWrite = state.depthWrite;
    depth.depthFunc = CompareFunction(state.depthTest);
    GfxRasterState raster;
    raster.cullMode = CullMode(state.cullMode);
    // The text gives a float but the depth bias is an integer; casting a float outside the int
    // range is undefined, hence the saturating conversion. The slope factor stays a float.
    raster.depthBias = SaturateFloatToInt(state.offsetUnits);
    raster.slopeScaledDepthBias = state.offsetFactor;
    // Without a device the three state objects keep their defaults, while blendDesc on the pass is
    // filled in either way.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        pass->blendState = device.CreateBlendState(blend);
        pass->depthState = device.CreateDepthState(depth);
        pass->rasterState = device.CreateRasterState(raster);
    }

    for (int target = 1; target < kParserBindTargetCount; ++target)
    {
        if (state.bindings.channels[target] != -1)
            pass->channels.Bind(ShaderChannel(state.bindings.channels[target]), VertexComponent(target));
    }
    pass->tags = state.tags;
    pass->name = state.name;

    // Parsed slots sit one lower than the runtime ones: slot 0 lands in programs[1], and
    // programs[0] is not written here. An absent program leaves its entry empty without a flag; an
    // unsupported one is freed and sets hasUnsupportedProgram, so the two cases can be told apart
    // later.
    for (int slot = 0; slot < kParserProgramSlotCount; ++slot)
    {
        if (!parsed.programs[slot])
            continue;
        std::unique_ptr<ProgramVariants> variants(BuildProgramVariants(*parsed.programs[slot], errors));
        if (variants->IsSupported())
            pass->programs[slot + 1] = std::move(variants);
        else
            pass->hasUnsupportedProgram = true;
    }

    for (const ParserTextureStage& parsedStage : parsed.stages)
    {
        TextureBinding stage;
        stage.textureName = parsedStage.textureName;
        stage.matrixName = parsedStage.matrixName;
        stage.colorCombiner = parsedStage.colorCombiner;
        stage.alphaCombiner = parsedStage.alphaCombiner;
        AddUsedProperty(subShader, parsedStage.matrixName);
        // A stage without a constant colour keeps the default of TextureBinding and adds no colour
        // ids to the subshader.
        if (parsedStage.hasConstantColor)
        {
            stage.constantColor = parsedStage.constantColor;
            AddUsedVector(subShader, parsedStage.constantColor);
        }
        pass->stages.push_back(stage);
    }
    return pass;
}

// Appends the named passes of the other shader's first subshader; false when none was appended.
bool ResolveUsePass(const std::string& reference, SubShader& subShader, void* dependencies, bool baked,
                    ShaderErrorList& errors)
{
    // Shader names may contain slashes themselves, so the last one separates the pass:
    // "Effects/Glow/BASE" gives shader "Effects/Glow" and pass "BASE". A slash at position 0 would
    // leave an empty shader name and is refused.
    size_t slash = reference.rfind('/');
    if (slash == std::string::npos || slash == 0)
    {
        errors.Add("UsePass: unable to separate shader/passname part in '" + reference + "'", -1, false);
        return false;
    }
    IntShader* other = FindDependencyShader(reference.substr(0, slash), dependencies, baked);
    if (!other || other->GetSubShaders().empty())
        return false;
    std::string passName = reference.substr(slash + 1);
    bool appended = false;
    for (ShaderPass* pass : other->GetSubShaders()[0]->GetPasses())
    {
        if (pass->name == passName)
        {
            // The pass is shared with the other shader, not copied. The extra reference keeps it
            // alive for whichever owner lives longer, and changing it through one shader changes
            // it for both.
            pass->AddRef();
            subShader.AddPass(pass);
            appended = true;
        }
    }
    return appended;
}

// Returns null when a use pass adds nothing; the unique_ptr then frees the subshader with the
// passes gathered so far, and BuildIntShader goes on with the next one. Passes keep the order of
// the text, with those of a use pass inserted where it stands.
SubShader* BuildSubShader(const ParserSubShader& parsed, void* dependencies, bool baked,
                          ShaderErrorList& errors)
{
    std::unique_ptr<SubShader> subShader(new SubShader());
    for (const std::unique_ptr<ParserPass>& parsedPass : parsed.passes)
    {
        switch (parsedPass->kind)
        {
        case kParserPassNormal:
            subShader->AddPass(BuildNormalPass(*parsedPass, *subShader, errors));
            break;
        case kParserPassGrab:
        {
            ShaderPass* pass = new ShaderPass();
            pass->type = kShaderPassGrab;
            pass->name = parsedPass->grabName;
            pass->tags = parsedPass->grabTags;
            // A grab pass that names no texture keeps the default grabTextureName, which sets it
            // apart from one that does.
            if (!parsedPass->grabTexture.empty())
                pass->grabTextureName = MakeFastPropertyName(parsedPass->grabTexture.c_str()).index;
            subShader->AddPass(pass);
            break;
        }
        case kParserPassUse:
            if (!ResolveUsePass(parsedPass->useName, *subShader, dependencies, baked, errors))
                return nullptr;
            break;
        }
    }
    subShader->tags = parsed.tags;
    subShader->lod = parsed.lod;
    return subShader.release();
}

IntShader* BuildIntShader(const ParserShader& parsed, void* dependencies, bool baked, ShaderErrorList& errors)
{
    // Unbaked, the list is what this build's lookups find.
    if (!baked)
        ClearDependencyList(dependencies);
    std::unique_ptr<IntShader> shader(new IntShader());
    // A shader naming itself as fallback gets an error and an empty fallbackName, so resolving the
    // fallback does not lead back to this shader. The build itself continues.
    if (!parsed.fallbackName.empty() && parsed.fallbackName == parsed.name)
        errors.Add("can't fallback to the same shader name '" + parsed.name + "'", 0, true);
    else
        shader->fallbackName = parsed.fallbackName;
    shader->customEditorName = parsed.customEditorName;
    shader->dependencies = parsed.dependencies;
    shader->SetDefaultProperties(BuildDefaultProperties(parsed));
    for (const std::unique_ptr<ParserSubShader>& parsedSubShader : parsed.subShaders)
    {
        if (SubShader* subShader = BuildSubShader(*parsedSubShader, dependencies, baked, errors))
            shader->AddSubShader(subShader);
    }
    shader->ResolveDependencies(dependencies, baked, errors);
    shader->ResolveFallback(dependencies, baked);
    // Checked only after the fallback has been resolved, so subshaders gained from it count as
    // well. An explicitly disabled fallback suppresses the message, but the result is null all the
    // same.
    if (shader->GetSubShaders().empty())
    {
        if (!parsed.fallbackOff)
            errors.Add("No subshaders can run on this graphics card", -1, true);
        return nullptr;
    }
    return shader.release();
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// [Driver]

IntShader* ParseShader(const char* text, size_t length, void* dependencies, bool baked,
                       GfxDeviceRenderer renderer, ShaderErrorList& errors,
                       std::unique_ptr<ParserShader>* outParsed)
{
    // Has to come first: unkept errors from an earlier parse would make the HasErrors test below
    // refuse a sound text.
    errors.RemoveUnkept();
    PrismalPlatform platform;
    platform.renderer = renderer;
    platform.featureLevelClass = GetCurrentD3D11FeatureLevelRank();
    std::unique_ptr<ParserShader> parsed;
    {
        PrismalParser parser(text, length, platform, errors);
        if (parser.Parse() == kPrismalParseAccepted)
            parsed = parser.TakeShader();
        // Set even when the grammar rejects the text, and inside this block because the name is
        // read from the parser, which is gone before the build starts.
        SetCurrentShaderName(parser.GetShaderName());
    }
    IntShader* shader = nullptr;
    // Text the grammar accepted can still have logged errors, and then nothing is built. Errors
    // added during the build are not tested again: a shader that BuildIntShader returns is handed
    // on along with them.
    if (parsed && !errors.HasErrors())
    {
        // Building may parse other shaders (use passes, fallbacks); their names must not stay ours.
        std::string name = GetCurrentShaderName();
        shader = BuildIntShader(*parsed, dependencies, baked, errors);
        SetCurrentShaderName(name);
    }
    // Moved out only now because the build reads the record; after a grammar failure the caller
    // receives null here.
    if (outParsed)
        *outParsed = std::move(parsed);
    return shader;
}
