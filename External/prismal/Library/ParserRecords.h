#pragma once
// The parse-side form of a shader text: what the grammar records for every construct, before the
// runtime shader is built from it. Everything here is owned by the ParserShader of one parse.

#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderValues.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

enum
{
    kParserBindTargetCount = 29, // bind-target values 1 to 28; entry 0 is never set
    kParserProgramSlotCount = 5  // vertex, fragment, geometry, hull, domain
};

// Tag name id to tag value id (GetShaderTagID).
typedef std::map<int, int> ParserTags;

// BindChannels and a program's Bind lines: the shader channel bound to each bind target.
struct ParserBindings
{
    int channels[kParserBindTargetCount];
    unsigned targetMask = 0; // bit per bound bind-target value
    unsigned sourceMask = 0; // bit per used shader channel

    ParserBindings();
    // Sets the entry; a channel of -1 (unknown name) sets the target bit but no source bit.
    void Bind(int channel, int target);
};

// The render state of one scope (root, category, subshader, pass, fog and material blocks).
struct ParserState
{
    std::string name; // upper case
    int depthTest = 4; // comparison, 0 off
    int alphaTestFunction = 0;
    ShaderFloatValue alphaTestReference;
    ShaderFloatValue shininess;
    int cullMode = 2; // 0 off, 1 front, 2 back
    bool depthWrite = true;
    bool lighting = false;
    bool alphaToMask = false;
    int blendSource = 1, blendDestination = 0, blendSourceAlpha = 1, blendDestinationAlpha = 0;
    int blendOperation = 0, blendOperationAlpha = 0;
    int colorMask = 15; // R 8, G 4, B 2, A 1
    ShaderVectorValue color, diffuse, ambient, specular, emission;
    bool separateSpecular = false;
    ShaderFloatValue fogStart, fogEnd, fogDensity;
    ShaderVectorValue fogColor;
    int fogMode = -1; // -1 global, 0 off, 1 linear, 2 exp, 3 exp2
    float offsetFactor = 0.0f, offsetUnits = 0.0f;
    int colorMaterial = 0; // 0 none, 1 emission, 2 ambient and diffuse
    ParserBindings bindings;
    ParserTags tags;
    int lod = 0;

    // The root scope's defaults: colours (0, 0, 0, 1), fog values bound to the built-in fog properties.
    static ParserState MakeRoot();
};

// One fixed-function texture stage.
struct ParserTextureStage
{
    int textureName = -1;
    int matrixName = -1;
    unsigned colorCombiner = 0x01010000; // scale 1, texture
    unsigned alphaCombiner = 0x01050004; // scale 1, texture alpha
    ShaderVectorValue constantColor;
    bool hasConstantColor = false;
};

struct ParserVectorParam
{
    std::string name;
    int index;
    int count; // components (vectors) or rows (matrices)
};
struct ParserTextureParam
{
    std::string name;
    int index;
    int dimension;
    int sampler;
};
struct ParserBufferParam
{
    std::string name;
    int index;
};
struct ParserConstantBuffer
{
    std::string name;
    int size; // bytes
    std::vector<ParserVectorParam> vectors, matrices;
};

struct ParserSubProgram
{
    std::string text;
    ParserBindings bindings;
    ShaderKeywordSet keywords = 0;
    std::vector<ParserVectorParam> vectors, matrices;
    std::vector<ParserTextureParam> textures;
    std::vector<ParserBufferParam> buffers;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserBufferParam> constantBufferBindings;

    ParserSubProgram();
};

struct ParserProgram
{
    std::vector<std::unique_ptr<ParserSubProgram>> subPrograms;
};

enum ParserPassKind
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2
};

struct ParserPass
{
    ParserPassKind kind = kParserPassNormal;
    ParserState state; // normal
    std::vector<ParserTextureStage> stages;
    std::unique_ptr<ParserProgram> programs[kParserProgramSlotCount];
    std::string useName;     // use: "shader/PASS"
    std::string grabName;    // grab: upper case
    std::string grabTexture; // grab
    ParserTags grabTags;
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserPass>> passes;
    ParserTags tags;
    int lod = 0;
};

enum ParserPropertyKind
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4
};

struct ParserProperty
{
    std::string name;
    std::string description;
    ParserPropertyKind kind = kParserPropertyFloat;
    int flags = 0; // bit 0: HideInInspector
    float values[4] = {0, 0, 0, 0};
    std::string textureMatrixName;
    std::string defaultTextureName;
    int textureDimension = 5;
    int texGenMode = 0;
};

struct ParserShader
{
    std::string name;
    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string fallbackName;
    bool fallbackOff = false;
    std::string customEditorName;
    std::vector<std::pair<std::string, std::string>> dependencies;
};
