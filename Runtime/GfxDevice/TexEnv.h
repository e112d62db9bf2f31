#pragma once
// TexEnv: one texture slot of a property sheet. It keeps the texture in use (or the default texture that
// stands in while none is assigned), its placement (tiling, offset, pivot, rotation) as a texture
// matrix, texture-coordinate generation and mip bias, and keeps the "_ST" companion vector of its
// property current. TexEnvUnitData is what the device receives for one texture unit.
//
// Textures reach an environment through TexEnvTexture: the few values an environment reads from a
// texture object, plus the list of environments that use the texture. The texture classes implement it.

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <vector>

class ShaderPropertySheet;
class TexEnv;

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "?" outside the range.
const char* GetTextureDimensionName(int dimension);

// The values of a texture object that a texture environment reads.
struct TexEnvTextureValues
{
    TextureID textureID = 0;
    int dimension = kTexDim2D;
    float uvScaleX = 1.0f, uvScaleY = 1.0f;
    float mipBias = 0.0f;
    float texelSizeX = 1.0f, texelSizeY = 1.0f; // 1 / width, 1 / height
    float dataWidth = 1.0f, dataHeight = 1.0f;
};

// A texture as texture environments see it. Destroying it detaches every environment still using it.
class TexEnvTexture
{
public:
    TexEnvTexture() = default;
    TexEnvTexture(const TexEnvTexture&) = delete;
    TexEnvTexture& operator=(const TexEnvTexture&) = delete;

    virtual TexEnvTextureValues GetTexEnvValues() const = 0;

    // The environments using this texture, in order of assignment.
    const std::vector<TexEnv*>& GetTexEnvUsers() const { return m_TexEnvUsers; }
    void AddTexEnvUser(TexEnv* texEnv) { m_TexEnvUsers.push_back(texEnv); }
    void RemoveTexEnvUser(TexEnv* texEnv);

protected:
    virtual ~TexEnvTexture();

private:
    std::vector<TexEnv*> m_TexEnvUsers;
};

// The texture an environment with nothing assigned samples, per dimension (0 until the texture area
// publishes its built-in textures).
TextureID GetDefaultTextureID(int dimension);
void SetDefaultTextureID(int dimension, TextureID texture);

// What the device receives for one texture unit.
struct TexEnvUnitData
{
    enum
    {
        kDimensionMask = 0xF,   // bits 0-3: bound dimension
        kTexGenShift = 4,       // bits 4-7: texgen mode
        kIdentityMatrix = 1 << 8
    };
    TextureID textureID;
    SInt32 samplerUnit;
    float mipBias;
    UInt32 flags;
    float matrix[16];

    int GetDimension() const { return int(flags & kDimensionMask); }
    int GetTexGen() const { return int((flags >> kTexGenShift) & 0xF); }
    bool IsIdentity() const { return (flags & kIdentityMatrix) != 0; }
};
static_assert(sizeof(TexEnvUnitData) == 80, "prepared texture records are 80 bytes");

class TexEnv
{
public:
    enum
    {
        kPlacementCount = 7 // scale x, scale y, offset x, offset y, pivot x, pivot y, rotation (degrees)
    };

    TexEnv();
    // The copy uses the same texture (joining its users) but has no owner and no companion yet.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv();

    // Assigns a texture (ID 0: none). texture, when given, supplies UV scale and mip bias and gets this
    // environment as a user; a dimension the property does not accept is logged, and assigned all the
    // same. stCompanion is kept as the "_ST" vector to update.
    void SetTexture(TextureID id, int dimension, TexEnvTexture* texture, float* stCompanion);
    // SetTexture from a texture object (or none); the texture's texel size and data size go to
    // texelVector (and to the device's built-in vector builtinVectorIndex unless -1).
    void AssignTexture(TexEnvTexture* texture, float texelVector[4], int builtinVectorIndex);
    void SetTextureIDWithUVScale(TextureID id, float uvScaleX, float uvScaleY);
    void SetUVScale(float x, float y);
    void SetBias(float bias);
    void SetTexGen(int mode) { texGenMode = mode; }

    void ResetMatrix();
    void SetMatrix(const float values[16]);
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    void SetPivot(float x, float y);
    void SetRotation(float degrees);
    void SetPlacementComponent(int component, float value);
    // The texture matrix from placement, pivot and rotation.
    void UpdateMatrix();

    // The matrix to sample with: the matrix property's value when one is named, else the own matrix,
    // scaled by the texture's UV scale.
    void GetMatrix(const ShaderPropertySheet* sheet, float outMatrix[16], bool& outIdentity) const;
    void PrepareData(int samplerUnit, const ShaderPropertySheet* sheet, TexEnvUnitData& out) const;

    TexEnvTexture* GetTexture() const { return m_Texture; }
    const float* GetPlacement() const { return m_Placement; }
    const float* GetTextureMatrix() const { return m_Matrix; }
    void SetOwner(ShaderPropertySheet* owner) { m_Owner = owner; }
    ShaderPropertySheet* GetOwner() const { return m_Owner; }
    void SetSTCompanion(float* st) { m_STCompanion = st; }
    float* GetSTCompanion() const { return m_STCompanion; }
    // The "_ST" value of the placement: scale times UV scale, then the offset.
    void WriteST(float out[4]) const;
    // The texture went away: nothing is assigned any more.
    void ForgetTexture() { m_Texture = nullptr; }

    // What a declared texture property fills (the shader build writes these directly).
    int boundDimension = kTexDimNone;
    int declaredDimension = kTexDimAny;
    int texGenMode = 0; // 0 none, 1 sphere map, 2 object linear, 3 eye linear, 4 cube reflection, 5 cube normal
    FastPropertyName defaultTextureName; // stands in while nothing is assigned ("white", a global texture)
    FastPropertyName matrixName;         // the texture matrix comes from this matrix property when set
    bool identityMatrix = true;          // the matrix is the identity as far as the placement goes

    TextureID assignedTextureID = 0;
    TextureID effectiveTextureID = 0; // the assigned one, else the default texture's
    float uvScale[2] = {1.0f, 1.0f};
    float mipBias = 0.0f;

private:
    // Scale (first 0) or offset (first 2): values within a millionth of neutral store it exactly and keep
    // the identity flag; others clear it.
    void SetPlacementPair(int first, float x, float y, float neutral);
    void MarkOwnerChanged();
    void LinkTexture(TexEnvTexture* texture);

    TexEnvTexture* m_Texture = nullptr;
    ShaderPropertySheet* m_Owner = nullptr;
    float* m_STCompanion = nullptr;
    float m_Matrix[16];
    float m_Placement[kPlacementCount];
};

// Whether the device samples textures of that dimension (3D and cube maps are capabilities).
bool IsTextureDimensionSupported(int dimension);
// Binds the prepared texture to a unit of the real device (units 0-7 also get their texture transform).
void ApplyTexEnvToTextureUnit(int unit, int samplerUnit, const TexEnvUnitData& data);
