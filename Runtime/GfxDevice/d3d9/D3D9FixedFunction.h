#pragma once
// The fixed-function state of the Direct3D 9 device: world, view and projection matrices, up to eight
// lights, the material and ambient colour, and per texture unit a matrix and a coordinate-generation
// mode, all summarised in the fixed-function key. The device object owns one of these, forwards the
// matching operations to it, and before each draw calls Apply (Direct3D's own fixed-function vertex
// processing) or ApplyWithShader (the generated vertex shaders, which read the same state).

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d9/D3D9Includes.h"
#include "Runtime/GfxDevice/d3d9/Portable/FixedFunctionShaderD3D9.h"
#include "Runtime/Utilities/BaseTypes.h"

class ChannelAssigns;
class TexturesD3D9;
struct TextureCombinersD3D9;

// out = a x b of column-major matrices (out may be a or b).
void MultiplyFF(const float a[16], const float b[16], float out[16]);

// What the texture-transform rules take from the graphics caps.
struct FixedFunctionCapsD3D9
{
    bool texGenExact = false; // the generated vertex shaders draw fixed-function passes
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
    int GetNormalization() const { return m_Normalization; }
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode);
    // Raises the texture-coordinate count for units below 8.
    void NoteTextureUnitUsed(int unit);
    // Lowers the texture-coordinate count to count when it is larger (units the combiners leave unused).
    void LimitTextureUnits(int count);
    void SetTextureTransform(int unit, int dimension, int texGenMode, bool identity, const float matrix[16],
                             bool vertexShaderActive);
    void UpdateKeyForChannels(const ChannelAssigns& channels, bool vertexProgramActive);
    FixedFunctionStateKey GetKey() const { return m_Key; }
    UInt32 GetProjectedMask() const { return m_ProjectedMask; }
    UInt32 GetSoftwareFlags() const { return m_SoftwareFlags; }
    // Texture unit's matrix as last set (column-major).
    const float* GetTextureMatrix(int unit) const { return m_TextureMatrices[unit]; }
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

    // ---- Generated vertex shaders ----
    // Writes count registers of four floats from first on (the device's vertex constant cache).
    typedef void (*SetVertexConstantsFunction)(void* target, int first, const float* values, int count);
    // Before a draw through the generated vertex shaders: nothing while a vertex shader is bound;
    // otherwise completes the key, binds the key's shader from the cache (made through create on first
    // use) and writes the constants it reads.
    void ApplyWithShader(IDirect3DDevice9* device, bool vertexShaderActive,
                         FixedFunctionShaderCacheD3D9& cache, SetVertexConstantsFunction setConstants,
                         void* target);
    // Forgets the key and shader last applied on the shader path, so the next call rebinds and
    // re-uploads (after switching between the two paths, or a vertex shader was bound meanwhile).
    void ResetShaderPath();
    IDirect3DVertexShader9* GetBoundGeneratedShader() const { return m_ShaderPathShader; }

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

    FixedFunctionStateKey m_ShaderPathKey;
    IDirect3DVertexShader9* m_ShaderPathShader = nullptr;
    bool m_ShaderPathShaderKnown = false;
};

// Which texture each sampler holds, so that setting the same texture again costs nothing: slots 0 to 15
// for the fragment samplers, 16 to 19 for the vertex-texture samplers.
class TextureBindingsD3D9
{
public:
    enum
    {
        kFragmentSlots = 16,
        kVertexSlots = 4,
        kSlotCount = kFragmentSlots + kVertexSlots,
    };
    static constexpr TextureID kUnknown = TextureID(-1);

    // Vertex (1) and fragment (2) programs only. A different texture is bound through the registry and
    // kept on success; with hasMipLevelBias a fragment sampler whose bias changed gets MIPMAPLODBIAS.
    void SetTexture(IDirect3DDevice9* device, TexturesD3D9& textures, int shaderType, int unit,
                    TextureID texture, float mipBias, bool hasMipLevelBias);
    // Every binding of the texture is forgotten, so the next SetTexture binds it again (after its
    // parameters changed or it was deleted and its ID is used anew).
    void Forget(TextureID texture);
    // Samplers holding the texture get none on the device (before it becomes a render target).
    void UnbindEverywhere(IDirect3DDevice9* device, TextureID texture);
    // Fragment stage i (a stage past the combiners' units): unbound when it holds anything.
    void UnbindFragmentStage(IDirect3DDevice9* device, int stage);
    // After the device state is reset: nothing is known to be bound.
    void Invalidate();
    TextureID GetBound(int slot) const { return m_Slots[slot].texture; }

private:
    struct Slot
    {
        TextureID texture = 0;
        float mipBias = 0.0f;
    };
    Slot m_Slots[kSlotCount];
};

// A fixed-function pass's stage records (the combiners without a pixel shader) on the device: the texture
// factor from the constant-colour stage's colour, each used stage's colour and alpha operation and
// arguments, the stage after the last disabled, and no pixel shader. colors: one per stage (r, g, b, a).
void ApplyCombinerStagesD3D9(IDirect3DDevice9* device, const TextureCombinersD3D9& combiners,
                             const float (*colors)[4]);
// The texture factor of a colour: each channel clamped to 0..1, times 255, rounded.
D3DCOLOR CombinerColorToD3D9(const float color[4]);
