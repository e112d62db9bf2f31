/*
 * Writes GLSL ES vertex and fragment shader source that reproduces a fixed-function state, and
 * orders such states so that they can serve as cache keys. Both builders emit declarations first
 * and then main; the varyings they declare have to agree in name and type or the program won't
 * link. Lighting and the fog factor are computed per vertex, while texture combiners, fog blending
 * and the alpha test run per fragment. The key comparisons cover the fields the builders read, so
 * a newly used field has to join them too.
 */
#include "Runtime/GfxDevice/opengles/FixedFunctionGLES20.h"

#include "Runtime/Utilities/LogAssert.h"

#include <sstream>
#include <tuple>

namespace
{
const char kMVP[] = "glstate_matrix_mvp";
const char kModelView[] = "glstate_matrix_modelview0";
const char kLightModelAmbient[] = "glstate_lightmodel_ambient";
// Values of texGen that change the generated code: the first counts only on units without a cube
// map, the second only on cube units. Other values give plain coordinates.
const int kGeneratedObjectLinear = 2;
const int kGeneratedCubeReflect = 4;

std::string TextureMatrixName(int unit)
{
    return "glstate_matrix_texture" + std::to_string(unit);
}

// The fields each cache compares, as tuples in comparison order.
auto LightingFields(const FixedFunctionStateGLES20& s)
{
    // textureUnitCount belongs here because CompareUnits relies on equal counts: the callers
    // compare these fields first and go on to the units only on a tie.
    return std::make_tuple(s.lighting, s.separateSpecular, s.onlyDirectionalLights, int(s.lightCount),
                           s.constantColor, s.colorMaterialAmbientDiffuse, s.colorMaterialEmission,
                           int(s.fogMode), s.textureUnitCount);
}

// Compares units below the shared count field by field; combiners only when asked.
int CompareUnits(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b, bool combiners)
{
    // Reading only a's count is enough, since the callers have already found both equal. Units
    // past the count are ignored, so leftover settings there don't make two states differ.
    for (int unit = 0; unit < a.textureUnitCount && unit < FixedFunctionStateGLES20::kMaxUnits; ++unit)
    {
        const auto left =
            std::make_tuple(a.cubeUnits[unit], a.texGen[unit], combiners ? a.colorCombiners[unit] : 0u,
                            combiners ? a.alphaCombiners[unit] : 0u);
        const auto right =
            std::make_tuple(b.cubeUnits[unit], b.texGen[unit], combiners ? b.colorCombiners[unit] : 0u,
                            combiners ? b.alphaCombiners[unit] : 0u);
        if (left < right)
            return -1;
        if (right < left)
            return 1;
    }
    return 0;
}

// ---- Fragment combiners ------------------------------------------------------------------------------

struct DecodedCombiner
{
    int sources[3];   // A, B, C
    int modifiers[3]; // A, B, C
    int operation;
    int scale;
};

// Unpacks one combiner word. From the low end it holds B (source in 2 bits, modifier in 6), the
// operation byte, A in the same form as B, and the scale in the top byte. For example 0x02010103
// gives B source 3, operation 1, A source 1 and scale 2, which becomes texture times v_color,
// doubled.
DecodedCombiner DecodeCombinerWord(UInt32 word)
{
    DecodedCombiner decoded = {};
    decoded.sources[1] = int(word & 3);
    decoded.modifiers[1] = int((word >> 2) & 0x3F);
    decoded.sources[0] = int((word >> 16) & 3);
    decoded.modifiers[0] = int((word >> 18) & 0x3F);
    decoded.scale = int(word >> 24);
    const UInt32 operation = (word >> 8) & 0xFF;
    if ((operation & 0x80) == 0)
    {
        decoded.operation = int(operation);
        return decoded;
    }
    // With its top bit set, the operation byte also packs a third argument: source in bits 0 and
    // 1, modifier in bits 3 and 4, function in bits 5 and 6. The modifier comes out odd, so 0
    // becomes 1 (alpha) and 1 becomes 3 (one minus alpha). 0xA9 thus means source 1, modifier 3
    // and operation 8.
    decoded.sources[2] = int(operation & 3);
    decoded.modifiers[2] = int((operation >> 3) & 3) * 2 + 1;
    switch ((operation >> 5) & 3)
    {
    case 0:
        decoded.operation = 5;
        break;
    case 1:
        decoded.operation = 8;
        break;
    case 3:
        decoded.operation = 9;
        break;
    default:
        ConsolePrintf("Combiner function not supported by OpenGLES, defaulting to LERP!\n");
        decoded.operation = 5;
        break;
    }
    return decoded;
}

// The names are resolved inside a stage's block: prev and texture are locals declared by
// AppendTextureStageCombiner, the others a uniform and a varying. Decoded sources are 2 bits wide,
// so 0 to 3 cover them.
std::string CombinerSourceText(int unit, int source)
{
    switch (source)
    {
    case 0:
        return "prev";
    case 1:
        return "texture";
    case 2:
        return "_glesTextureEnvColor" + std::to_string(unit);
    case 3:
        return "v_color";
    default:
        ConsolePrintf("Error: Unsupported combiner source %d\n", source);
        return "vec4(1.0)";
    }
}

bool IsOneMinus(int modifier)
{
    return modifier == 2 || modifier == 3;
}

// "(" ["vec4(1.0) - "] source ")" swizzle, on channel 0 rgba, 1 rgb, 2 alpha.
std::string AppendCombinerSource(int unit, int channel, int source, int modifier)
{
    static const char* const kColorSwizzles[3] = {".rgba", ".rgb", ".a"};
    static const char* const kAlphaSwizzles[3] = {".aaaa", ".aaa", ".a"};
    std::string text = "(";
    if (IsOneMinus(modifier))
        text += "vec4(1.0) - ";
    text += CombinerSourceText(unit, source) + ")";
    // Modifiers 0 and 2 take the colour, 1 and 3 the alpha, repeated to the width of the channel
    // being written: source 1 with modifier 3 on channel 1 gives (vec4(1.0) - texture).aaa.
    if (modifier == 0 || modifier == 2)
        text += kColorSwizzles[channel];
    else if (modifier == 1 || modifier == 3)
        text += kAlphaSwizzles[channel];
    return text;
}

void AppendCombinerStatement(std::ostringstream& out, int unit, UInt32 word, int channel)
{
    static const char* const kTypes[3] = {"vec4", "vec3", "float"};
    static const char* const kSuffixes[3] = {"", ".rgb", ".a"};
    const DecodedCombiner c = DecodeCombinerWord(word);
    const bool dotProduct = c.operation == 6 || c.operation == 7;
    // In the alpha word a dot product writes nothing, so color.a keeps what the colour word's
    // statement or the previous stage left in it.
    if (dotProduct && channel == 2)
        return;
    if (dotProduct)
        channel = 0; // a dot product writes every component
    const auto arg = [&](int which, int onChannel)
    { return AppendCombinerSource(unit, onChannel, c.sources[which], c.modifiers[which]); };
    const std::string a = arg(0, channel), b = arg(1, channel), type = kTypes[channel];
    std::string expression;
    switch (c.operation)
    {
    case 0:
        expression = a;
        break;
    case 1:
        expression = a + " * " + b;
        break;
    case 2:
        expression = "(" + a + " + " + b + ")";
        break;
    case 3:
        expression = "(" + a + " + " + b + " - " + type + "(0.5))";
        break;
    case 4:
        expression = "(" + a + " - " + b + ")";
        break;
    case 5:
    {
        // mix takes B first, so the weight is A's share: 0.25 yields a quarter of A and three
        // quarters of B. For modifiers 0 to 3 the weight is C's alpha, a scalar that fits operands
        // of any width.
        std::string weight = "(";
        if (IsOneMinus(c.modifiers[2]))
            weight += "vec4(1.0) - ";
        weight += CombinerSourceText(unit, c.sources[2]) + ")";
        if (c.modifiers[2] >= 0 && c.modifiers[2] <= 3)
            weight += ".a";
        expression = "mix(" + b + ", " + a + ", " + weight + ")";
        break;
    }
    case 6:
    case 7:
    {
        // Subtracting 0.5 and multiplying by 4 treats each colour in 0 to 1 as a vector component
        // in -1 to 1: (1, 0.5, 0.5) with itself gives 4 * 0.25 = 1. Operation 7 copies the result
        // into all four components, while 6 takes alpha from A's source.
        const std::string dot = "4.0 * dot(" + arg(0, 1) + " - vec3(0.5), " + arg(1, 1) + " - vec3(0.5))";
        if (c.operation == 7)
            expression = "vec4(" + dot + ")";
        else
            expression = "vec4(vec3(" + dot + "), (" +
                         std::string(IsOneMinus(c.modifiers[0]) ? "vec4(1.0) - " : "") +
                         CombinerSourceText(unit, c.sources[0]) + ").a)";
        break;
    }
    case 8:
        expression = "(" + a + " * " + arg(2, channel) + " + " + b + ")";
        break;
    case 9:
        expression = "(" + a + " * " + arg(2, channel) + " - " + b + ")";
        break;
    default:
        ConsolePrintf("Error: Unsupported combiner operation %d\n", c.operation);
        expression = type + "(1.0)";
        break;
    }
    out << "        color" << kSuffixes[channel] << " = " << expression;
    // The sums above are in parentheses so that the scale multiplies the whole expression and not
    // just its last term.
    if (c.scale != 1)
        out << " * float(" << c.scale << ".0)";
    out << ";\n";
}

void AppendTextureStageCombiner(std::ostringstream& out, int unit, bool cube, UInt32 colorCombiner,
                                UInt32 alphaCombiner)
{
    out << "    {\n        /* Combiner " << unit << " */\n";
    out << "        lowp vec4 texture = " << (cube ? "textureCube" : "texture2D") << "(u_sampler" << unit
        << ", v_texCoord" << unit << ");\n";
    // prev is a copy because the colour statement overwrites color before the alpha statement
    // runs, and both have to see the previous stage's result. The first stage starts from v_color.
    out << "        lowp vec4 prev = " << (unit > 0 ? "color" : "v_color") << ";\n";
    if (colorCombiner == alphaCombiner)
        AppendCombinerStatement(out, unit, colorCombiner, 0);
    else
    {
        // Colour has to come first: a dot product there writes all four components, and the alpha
        // statement then replaces the alpha.
        AppendCombinerStatement(out, unit, colorCombiner, 1);
        AppendCombinerStatement(out, unit, alphaCombiner, 2);
    }
    out << "    }\n";
}

// The alpha test's rejection: the negation of the function.
const char* AlphaRejection(int function)
{
    // Indexed by the alpha function: 2 passes smaller alpha, so it rejects on >=. Functions 0, 1
    // and 8 need no operator, because the fragment builder handles them without a comparison.
    static const char* const kRejections[8] = {"", "", ">=", "!=", ">", "<=", "==", "<"};
    return function >= 2 && function <= 7 ? kRejections[function] : "";
}

// ---- Vertex lighting -----------------------------------------------------------------------------------

void AppendLightingDeclarations(std::ostringstream& out, const FixedFunctionStateGLES20& s,
                                const std::string& diffuseSource)
{
    out << "struct LightModelParameters {\n    vec4 ambient;\n};\n"
           "struct MaterialParameters {\n    vec4 emission;\n    vec4 ambient;\n    vec4 diffuse;\n"
           "    vec4 specular;\n    float shininess;\n};\n"
           "uniform LightModelParameters _glesLightModel;\n"
           "uniform MaterialParameters _glesFrontMaterial;\n";
    // Without lights AppendLightingMain uses only the material and light model above and calls
    // none of the functions below.
    if (s.lightCount <= 0)
        return;
    out << "struct LightSourceParameters {\n    vec4 diffuse;\n    vec4 position;\n    vec3 spotDirection;\n"
           "    vec4 atten;\n};\n";
    out << "uniform vec4 " << kLightModelAmbient << ";\n";
    // Four lights are declared whatever lightCount is, and AppendLightingMain stops at four to
    // match.
    for (int i = 0; i < 4; ++i)
        out << "uniform vec4 zelta_LightColor" << i << ";\nuniform vec4 zelta_LightPosition" << i
            << ";\nuniform vec4 glstate_light" << i << "_spotDirection;\nuniform vec4 zelta_LightAtten" << i
            << ";\n";
    out << "uniform mat3 _glesNormalMatrix;\n";
    // direction works on homogeneous points: with both w at 1 it is to minus from, and a to with w
    // 0 gives a direction that doesn't depend on from's position.
    out << "\nvec3 direction (vec4 from, vec4 to)\n{\n    return (to.xyz * from.w - from.xyz * to.w);\n}\n";
    out << "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 "
           "vertexColor)\n"
           "{\n    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
           "    vec3 color = NdotL * "
        << diffuseSource << ".rgb * light.diffuse.rgb;\n";
    // The highlight uses a fixed view direction of +z in eye space instead of one per vertex, and
    // vertices facing away from the light get none.
    if (s.separateSpecular)
        out << "    if (NdotL > 0.0)\n    {\n        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
               "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
               "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb "
               "* "
               "light.diffuse.rgb;\n    }\n";
    out << "    return color;\n}\n";
    // position.xyz serves as the direction without being normalized, so it has to arrive with unit
    // length.
    out << "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n{\n"
           "    vec3 dirToLight = light.position.xyz;\n"
           "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
    // atten.z scales the squared distance, so 0.25 at distance 2 gives 1 / (1 + 1) = 0.5. atten.x
    // is the cosine at which the cone ends and atten.y the steepness inside it: with 0.5 and 4, a
    // rho of 0.625 gives 0.5. spotDirection has to point back towards the light, since it is
    // compared with dirToLight.
    out << "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 "
           "vertexColor)\n"
           "{\n    vec3 dirToLight = direction(eyePosition, light.position);\n"
           "    float distSqr = dot(dirToLight, dirToLight);\n"
           "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
           "    dirToLight *= inversesqrt(distSqr);\n"
           "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
           "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
           "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
           "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), "
           "0.0, 1.0);\n"
           "}\n";
}

// Writes the lighting part of the vertex shader's main. The text uses vertexColor, and eyePosition
// for spot lights, which BuildFixedFunctionVertexShader has to declare earlier in main. Lights add
// to the colour only; alpha comes straight from the diffuse source.
void AppendLightingMain(std::ostringstream& out, const FixedFunctionStateGLES20& s,
                        const std::string& diffuseSource)
{
    const std::string ambientSource =
        s.colorMaterialAmbientDiffuse ? "vertexColor" : "_glesFrontMaterial.ambient";
    const std::string emissionSource =
        s.colorMaterialEmission ? "vertexColor" : "_glesFrontMaterial.emission";
    out << "    vec3 color        = " << emissionSource << ".rgb + " << ambientSource
        << ".rgb * _glesLightModel.ambient.rgb;\n";
    if (s.lightCount > 0)
    {
        out << "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
        for (int i = 0; i < s.lightCount && i < 4; ++i)
        {
            out << "    LightSourceParameters light" << i << ";\n";
            out << "    light" << i << ".diffuse = zelta_LightColor" << i << ";\n";
            out << "    light" << i << ".position = zelta_LightPosition" << i << ";\n";
            out << "    light" << i << ".spotDirection = glstate_light" << i << "_spotDirection.xyz;\n";
            out << "    light" << i << ".atten = zelta_LightAtten" << i << ";\n";
            if (s.onlyDirectionalLights)
                out << "    color += computeDirLight(light" << i << ", eyeNormal, vertexColor);\n";
            else
                out << "    color += computeSpotLight(light" << i
                    << ", eyePosition, eyeNormal, vertexColor);\n";
        }
    }
    out << "    float alpha = " << diffuseSource << ".a;\n";
    out << "    v_color = vec4(color, alpha);\n";
}
} // namespace

FixedFunctionStateGLES20::FixedFunctionStateGLES20()
{
    // Comparing and building read each unit below textureUnitCount whether or not it has been set,
    // so the arrays need defined values from the start.
    for (int unit = 0; unit < kMaxUnits; ++unit)
    {
        colorCombiners[unit] = alphaCombiners[unit] = ~0u;
        cubeUnits[unit] = false;
        texGen[unit] = 0;
    }
}

bool FixedFunctionProgramKeyLess(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b)
{
    if (LightingFields(a) != LightingFields(b))
        return LightingFields(a) < LightingFields(b);
    if (const int units = CompareUnits(a, b, true))
        return units < 0;
    return a.alphaTest < b.alphaTest;
}

// Leaves out combiners and the alpha test, which the vertex builder doesn't read, so states that
// differ only there compare equal and can share one vertex shader.
bool FixedFunctionVertexKeyLess(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b)
{
    if (LightingFields(a) != LightingFields(b))
        return LightingFields(a) < LightingFields(b);
    return CompareUnits(a, b, false) < 0;
}

// Leaves out lighting, which reaches the fragment shader only through the interpolated v_color.
bool FixedFunctionFragmentKeyLess(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b)
{
    const auto left = std::make_tuple(int(a.fogMode), a.textureUnitCount);
    const auto right = std::make_tuple(int(b.fogMode), b.textureUnitCount);
    if (left != right)
        return left < right;
    if (const int units = CompareUnits(a, b, true))
        return units < 0;
    return a.alphaTest < b.alphaTest;
}

std::string BuildFixedFunctionVertexShader(const FixedFunctionStateGLES20& s)
{
    const int units = s.textureUnitCount;
    // The eye-space position is declared only for its users: lights that aren't purely
    // directional, fog and cube reflection. A new use has to be added here, or the shader won't
    // compile.
    bool eye = (s.lighting && s.lightCount > 0 && !s.onlyDirectionalLights) || s.fogMode > 0;
    for (int i = 0; i < units; ++i)
        eye = eye || s.texGen[i] == kGeneratedCubeReflect;
    const std::string diffuseSource =
        s.colorMaterialAmbientDiffuse ? "vertexColor" : "_glesFrontMaterial.diffuse";

    std::ostringstream out;
    out << "uniform highp mat4 " << kMVP << ";\n";
    if (eye)
        out << "uniform highp mat4 " << kModelView << ";\n";
    out << "attribute highp vec4 _glesVertex;\nattribute mediump vec3 _glesNormal;\n";
    out << (s.constantColor ? "uniform lowp vec4 _glesFFColor;\n" : "attribute lowp vec4 _glesColor;\n");
    out << "varying lowp vec4 v_color;\n";
    if (s.fogMode > 0)
        out << "uniform highp vec4 _glesFogParams;\nvarying lowp float _glesFogFactor;\n";
    for (int i = 0; i < units; ++i)
    {
        out << "attribute highp vec4 _glesMultiTexCoord" << i << ";\n";
        // The fragment builder repeats these tests to declare the same varyings. Object-linear
        // coordinates travel as vec4 and are divided by w per fragment; plain ones are divided in
        // this shader, so (2, 4, 0, 2) arrives as (1, 2).
        if (s.cubeUnits[i])
            out << "varying highp vec3 v_texCoord" << i << ";\n";
        else if (s.texGen[i] == kGeneratedObjectLinear)
            out << "varying highp vec4 v_texGenObjCoord" << i << ";\n";
        else
            out << "varying highp vec2 v_texCoord" << i << ";\n";
        out << "uniform highp mat4 " << TextureMatrixName(i) << ";\n";
    }
    if (s.lighting)
        AppendLightingDeclarations(out, s, diffuseSource);

    out << "\nvoid main()\n{\n    gl_Position = " << kMVP << " * _glesVertex;\n";
    out << (s.constantColor ? "    vec4 vertexColor = _glesFFColor;\n"
                            : "    vec4 vertexColor = _glesColor;\n");
    if (eye)
        out << "    highp vec4 eyePosition  = " << kModelView << " * _glesVertex;\n";
    for (int i = 0; i < units; ++i)
    {
        const std::string matrix = TextureMatrixName(i);
        if (s.cubeUnits[i])
        {
            out << "    v_texCoord" << i << " = vec3(" << matrix << " * _glesMultiTexCoord" << i << ");\n";
            // Here the transformed coordinate serves as the normal, and reflect expects it to have
            // unit length. The extra braces keep n local, so several units can each declare one.
            if (s.texGen[i] == kGeneratedCubeReflect)
                out << "{\n    vec3 n = v_texCoord" << i << ".xyz;\n    v_texCoord" << i
                    << " = reflect(eyePosition.xyz * eyePosition.w, n);\n}\n";
        }
        else if (s.texGen[i] == kGeneratedObjectLinear)
            out << "    v_texGenObjCoord" << i << " = (" << matrix << " * _glesMultiTexCoord" << i
                << ").xyzw;\n";
        else
            out << "    vec4 tmpTexCoord" << i << " = (" << matrix << " * _glesMultiTexCoord" << i
                << ").xyzw;\n    v_texCoord" << i << " = tmpTexCoord" << i << ".xy / tmpTexCoord" << i
                << ".w;\n";
    }
    // A factor of 1 means no fog and 0 full fog. Mode 1 is linear: with z = -0.25 and w = 2 it
    // falls from 1 at distance 4 to 0 at distance 8. Mode 2 is exponential, so y = 0.5 at distance
    // 2 gives exp2(-1) = 0.5, and the remaining modes square the argument.
    if (s.fogMode > 0)
    {
        out << "\tfloat fogFragCoord = length(eyePosition.xyz);\n";
        if (s.fogMode == 1)
            out << "\t_glesFogFactor = clamp(_glesFogParams.z * fogFragCoord + _glesFogParams.w, 0.0, "
                   "1.0);\n";
        else if (s.fogMode == 2)
            out << "\tfloat _fogArg = _glesFogParams.y * fogFragCoord;\n"
                   "\t_glesFogFactor = clamp(exp2(-_fogArg), 0.0, 1.0);\n";
        else
            out << "\tfloat _fogArg = _glesFogParams.x * fogFragCoord;\n"
                   "\t_glesFogFactor = clamp(exp2(-_fogArg*_fogArg), 0.0, 1.0);\n";
    }
    if (s.lighting)
        AppendLightingMain(out, s, diffuseSource);
    else
        out << "    v_color = vertexColor;\n";
    out << "}\n";
    return out.str();
}

std::string BuildFixedFunctionFragmentShader(const FixedFunctionStateGLES20& s)
{
    // Functions 0 and 8 reject nothing, so they need neither the reference uniform nor a discard.
    const bool alphaTest = s.alphaTest != 0 && s.alphaTest != 8;
    std::ostringstream out;
    out << "varying lowp vec4 v_color;\n";
    if (alphaTest)
        out << "uniform lowp float _glesAlphaTestReference;\n";
    if (s.fogMode > 0)
        out << "uniform lowp vec4 _glesFogColor;\nvarying lowp float _glesFogFactor;\n";
    for (int i = 0; i < s.textureUnitCount; ++i)
    {
        if (s.cubeUnits[i])
            out << "varying highp vec3 v_texCoord" << i << ";\nuniform samplerCube u_sampler" << i << ";\n";
        else
        {
            if (s.texGen[i] == kGeneratedObjectLinear)
                out << "varying highp vec4 v_texGenObjCoord" << i << ";\n";
            else
                out << "varying highp vec2 v_texCoord" << i << ";\n";
            out << "uniform sampler2D u_sampler" << i << ";\n";
        }
        out << "uniform lowp vec4 _glesTextureEnvColor" << i << ";\n";
    }
    out << "\nvoid main()\n{\n    lowp vec4 color = v_color;\n";
    // The local takes the name that the stages sample with, so AppendTextureStageCombiner needs no
    // case for object-linear units. It has to be declared before the first stage.
    for (int i = 0; i < s.textureUnitCount; ++i)
        if (!s.cubeUnits[i] && s.texGen[i] == kGeneratedObjectLinear)
            out << "\thighp vec2 v_texCoord" << i << " = v_texGenObjCoord" << i << ".xy / v_texGenObjCoord"
                << i << ".w;\n";
    for (int i = 0; i < s.textureUnitCount; ++i)
        AppendTextureStageCombiner(out, i, s.cubeUnits[i], s.colorCombiners[i], s.alphaCombiners[i]);
    // Fog is blended in after the last stage and leaves alpha alone, so the alpha test below
    // compares the combiners' own alpha.
    if (s.fogMode > 0)
        out << "    gl_FragColor = vec4 (mix(_glesFogColor.rgb, color.rgb, _glesFogFactor), color.a);\n";
    else
        out << "    gl_FragColor = color;\n";
    // Writing gl_FragColor first does no harm, since discard drops the fragment anyway. Function
    // 5, for example, passes greater alpha and so discards on <=.
    if (alphaTest)
    {
        // "Never" passes nothing.
        if (s.alphaTest == 1)
            out << "        discard;\n";
        else
            out << "    if (color.a " << AlphaRejection(s.alphaTest)
                << "_glesAlphaTestReference)\n        discard;\n";
    }
    out << "}\n";
    return out.str();
}
