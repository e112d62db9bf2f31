#pragma once
// The fixed-function state of the Direct3D 9 device: world, view and projection matrices, up to eight
// lights, the material and ambient colour, and per texture unit a matrix and a coordinate-generation
// mode, all summarised in the fixed-function key. The device object owns one of these, forwards the
// matching operations to it, and calls Apply before each draw that goes through Direct3D's own
// fixed-function vertex processing (the generated vertex shaders read the same state).

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d9/D3D9Includes.h"
#include "Runtime/GfxDevice/d3d9/Portable/FixedFunctionShaderD3D9.h"
#include "Runtime/Utilities/BaseTypes.h"

class ChannelAssigns;

// What the texture-transform rules take from the graphics caps.
struct FixedFunctionCapsD3D9
{
    bool texGenExact = false;             // the generated vertex shaders draw fixed-function passes
    bool generatedCoordinatesNeeded = false;
    bool fourComponentProjection = false;
    bool projectiveNeedsSoftware = false; // projective generated coordinates on mixed processing
    bool sphereMap = false;
    bool mixedVertexProcessing = false;
};
// From GetGraphicsCaps(), the context's D3DCAPS9 and its vertex processing.
FixedFunctionCapsD3D9 GetFixedFunctionCapsD3D9();

class FixedFunctionStateD3D9
{
public:
    enum
    {
        kMaxLights = 8,
        kMaxTextureUnits = 8,
        kSoftwareForVertexShader = 1,
        kSoftwareForTexGen = 2,
    };

    FixedFunctionStateD3D9();

    void SetCaps(const FixedFunctionCapsD3D9& caps) { m_Caps = caps; }

    // ---- Matrices (column-major, the engine's) ----
    void SetWorldMatrix(const float matrix[16]);
    void SetViewMatrix(const float matrix[16]);
    // Keeps the matrix, derives the device projection for Direct3D clip space (invertY: rendering
    // upside down into a texture) and sends it as D3DTS_PROJECTION with its z column negated.
    void SetProjectionMatrix(IDirect3DDevice9* device, const float matrix[16], bool invertY);
    const float* GetWorldViewMatrix();
    const float* GetWorldMatrix() const { return m_World; }
    const float* GetViewMatrix() const { return m_View; }
    const float* GetProjectionMatrix() const { return m_Projection; }
    const float* GetDeviceProjectionMatrix() const { return m_DeviceProjection; }

    // ---- Key ----
    void SetNormalization(int normalization);
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode);
    // Raises the texture-coordinate count for units below 8.
    void NoteTextureUnitUsed(int unit);
    void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity, const float matrix[16],
                             bool vertexShaderActive);
    void UpdateKeyForChannels(const ChannelAssigns& channels, bool vertexProgramActive);
    FixedFunctionStateKey GetKey() const { return m_Key; }
    UInt32 GetProjectedMask() const { return m_ProjectedMask; }
    UInt32 GetSoftwareFlags() const { return m_SoftwareFlags; }
    void SetVertexShaderNeedsSoftware(bool needs);

    // ---- Lights and material ----
    void SetLight(int index, const GfxVertexLight& light);
    void DisableLights(int firstLight);
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess);
    void SetAmbient(const float ambient[4]);
    const GfxVertexLight* GetLights() const { return m_Lights; }
    int GetEnabledLightCount() const { return m_EnabledLights; }
    float GetMaterialPower() const { return m_Material.Power; }
    const D3DMATERIAL9& GetMaterial() const { return m_Material; }
    const float* GetAmbient() const { return m_Ambient; }
    const float* GetRawAmbient() const { return m_RawAmbient; }
    // The built-in values of lights 0 to 3 (view space): colour, position (w 0 for directional lights,
    // towards the light), attenuation (-1, 1, quadratic attenuation, range squared).
    const float* GetBuiltinLightColor(int i) const { return m_BuiltinLights[i][0]; }
    const float* GetBuiltinLightPosition(int i) const { return m_BuiltinLights[i][1]; }
    const float* GetBuiltinLightAttenuation(int i) const { return m_BuiltinLights[i][2]; }

    // ---- Direct3D ----
    // Before a draw through Direct3D's fixed-function vertex processing (vertexShaderActive false) or
    // with a vertex shader (only the texture stage indices and flags); useUnitIndices: coordinate sets
    // follow the units.
    void Apply(IDirect3DDevice9* device, bool vertexShaderActive, bool useUnitIndices);
    // After device-state invalidation: the next Apply sets every default first.
    void Reset() { m_ApplyDefaultsFirst = true; }

private:
    void ApplyDefaults(IDirect3DDevice9* device);
    void SetKeyTextureSource(int unit, int code);

    FixedFunctionCapsD3D9 m_Caps;
    float m_World[16], m_View[16], m_Projection[16], m_DeviceProjection[16], m_WorldView[16];
    bool m_WorldViewDirty = true;
    float m_TextureMatrices[kMaxTextureUnits][16];

    FixedFunctionStateKey m_Key;
    UInt32 m_ProjectedMask = 0;
    UInt32 m_SoftwareFlags = 0;
    int m_Normalization = -1;

    GfxVertexLight m_Lights[kMaxLights];
    int m_EnabledLights = 0;
    float m_BuiltinLights[4][3][4] = {};
    D3DMATERIAL9 m_Material = {};
    float m_Ambient[4] = {};
    float m_RawAmbient[4] = {};

    FixedFunctionStateKey m_AppliedKey;
    int m_AppliedLights = 0;
    D3DCOLOR m_AppliedAmbient = 0;
    bool m_ApplyDefaultsFirst = true;
};
