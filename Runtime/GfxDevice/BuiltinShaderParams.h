#pragma once
// Built-in shader parameters: the names of the values the device supplies itself (object and camera
// matrices, lights, fog, time, shadow data ...), looked up by name when programs are loaded and when
// property names are interned, and the per-program record of which per-object matrices a program
// reads, so that the device uploads those for every object without a property lookup.

#include "Runtime/Utilities/BaseTypes.h"

// Per-object (instance) parameters: 15 matrices and one vector.
enum ShaderInstanceMatrixParam
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV,
    kShaderInstanceMatM,
    kShaderInstanceMatInvM,
    kShaderInstanceMatTransMV,
    kShaderInstanceMatInvTransMV,
    kShaderInstanceMatTexture0,
    kShaderInstanceMatTexture1,
    kShaderInstanceMatTexture2,
    kShaderInstanceMatTexture3,
    kShaderInstanceMatTexture4,
    kShaderInstanceMatTexture5,
    kShaderInstanceMatTexture6,
    kShaderInstanceMatTexture7,
    kShaderInstanceMatNormalMatrix,
    kShaderInstanceMatCount // 15
};
enum ShaderInstanceVectorParam
{
    kShaderInstanceVecScale = 0, // "zelta_Scale"
    kShaderInstanceVecCount
};

// Sizes of the three built-in tables, and the entries the device layer addresses by index.
enum BuiltinShaderVectorParam
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecLightSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecTime = 63,
    kShaderVecLightmapST = 72,
    kShaderVecFogStart = 73,
    kShaderVecFogEnd = 74,
    kShaderVecFogDensity = 75,
    kShaderVecFogColor = 76,
    kShaderVecFFColor = 101,            // "_glesFFColor"
    kShaderVecFFTextureEnvColor0 = 102, // "_glesTextureEnvColor0" to 7
    kShaderVecFFMatEmission = 110,      // "_glesFrontMaterial.emission"
    kShaderVecFFMatAmbient = 111,
    kShaderVecFFMatDiffuse = 112,
    kShaderVecFFMatSpecular = 113,
    kShaderVecFFMatShininess = 114,
    kShaderVecFFAlphaTestReference = 115, // "_glesAlphaTestReference"
    kShaderVecGLESFogColor = 116,
    kShaderVecGLESFogParams = 117,
    kShaderVecCount = 118
};
enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,       // "zelta_MatrixV"
    kShaderMatProj = 1,       // "glstate_matrix_projection"
    kShaderMatViewProj = 2,   // "zelta_MatrixVP"
    kShaderMatWorldToCamera,  // "_WorldToCamera"
    kShaderMatCameraToWorld,  // "_CameraToWorld"
    kShaderMatWorldToShadow,  // "_World2Shadow"
    kShaderMatWorldToShadow1, // "_World2Shadow1"
    kShaderMatWorldToShadow2, // "_World2Shadow2"
    kShaderMatWorldToShadow3, // "_World2Shadow3"
    kShaderMatLightmap,       // "zelta_LightmapMatrix"
    kShaderMatProjector,
    kShaderMatProjectorDistance,
    kShaderMatProjectorClip,
    kShaderMatGUIClip,
    kShaderMatLight, // "_LightMatrix0"
    kShaderMatCount = 15
};
enum BuiltinShaderTexEnvParam
{
    kShaderTexEnvWhite = 0,
    kShaderTexEnvBlack,
    kShaderTexEnvRed,
    kShaderTexEnvGray,
    kShaderTexEnvGrey,
    kShaderTexEnvGrayscaleRamp,
    kShaderTexEnvGreyscaleRamp,
    kShaderTexEnvBump,
    kShaderTexEnvLightmap,
    kShaderTexEnvZeltaLightmap,
    kShaderTexEnvZeltaLightmapInd,
    kShaderTexEnvZeltaLightmapThird,
    kShaderTexEnvDitherMaskLOD,
    kShaderTexEnvRandomRotation16,
    kShaderTexEnvCount = 14
};

// The name at an index of each table (no range check: callers pass indices of the tables).
const char* GetShaderInstanceMatrixParamName(int index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);

// Name → index, exact and case-sensitive; aliases answer with the index they stand for. Each returns
// whether the name is in the list and, when it is, writes the index. Safe from any thread.
bool GetShaderInstanceMatrixParamIndex(const char* name, int& outIndex);
bool GetShaderInstanceVectorParamIndex(const char* name, int& outIndex);
bool GetBuiltinVectorParamIndex(const char* name, int& outIndex);
bool GetBuiltinMatrixParamIndex(const char* name, int& outIndex);
bool GetBuiltinTexEnvParamIndex(const char* name, int& outIndex);

// Builds the five sorted lookup lists (once; later calls do nothing) and frees them. The lookups build
// the lists themselves when they are absent, so a lookup before start-up still answers.
void InitializeBuiltinShaderParams();
void CleanupBuiltinShaderParams();

// Where a program reads each per-object parameter. gpuIndex -1 means the program does not read it.
struct BuiltinShaderParamIndices
{
    struct MatrixParamData
    {
        SInt32 gpuIndex;
        UInt16 rowCount;
        UInt16 columnCount;
        SInt32 constantBufferID; // -1: top level
    };
    struct VectorParamData
    {
        SInt32 gpuIndex;
        UInt16 dimension;
        SInt32 constantBufferID;
    };

    MatrixParamData mat[kShaderInstanceMatCount];
    VectorParamData vec[kShaderInstanceVecCount];

    BuiltinShaderParamIndices();

    // When name is a per-object matrix (or "zelta_Scale"), records where the program reads it and
    // returns true; other names return false and change nothing.
    bool CheckMatrixParam(const char* name, int gpuIndex, int rowCount, int columnCount,
                          int constantBufferID);
    bool CheckVectorParam(const char* name, int gpuIndex, int dimension, int constantBufferID);
};
