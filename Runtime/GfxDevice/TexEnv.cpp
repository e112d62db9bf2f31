/*
 * Holds the state of one texture slot and turns it into the record a device binds. Assignment
 * settles the texture ID, UV scale, mip bias and the link to the texture object; placement setters
 * fill seven numbers from which UpdateMatrix builds the texture matrix. PrepareData then combines
 * both into TexEnvUnitData, and ApplyTexEnvToTextureUnit hands that to the real device. Slots and
 * texture objects point at each other, so links change through LinkTexture, and either side's
 * destructor clears the other's pointer. The default textures per dimension are shared by all
 * slots.
 */
#include "Runtime/GfxDevice/TexEnv.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Index
//   [Textures]     dimension names, texture users, default textures
//   [Assignment]   SetTexture and friends
//   [Placement]    scale, offset, pivot, rotation and the texture matrix
//   [Device data]  PrepareData and binding to a unit

// ---------------------------------------------------------------------------------------------------
// [Textures]

namespace
{
// Indexed directly by dimension value, so the order must follow the kTexDim constants.
const char* const kTextureDimensionNames[kTexDimCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
TextureID g_DefaultTextureIDs[kTexDimCount] = {0, 0, 0, 0, 0, 0};

void SetIdentity(float m[16])
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Placement values this close to their neutral value count as neutral, so that round-tripped editor
// values keep the identity fast path.
const float kPlacementEpsilon = 0.000001f;
// The bound is inclusive. A NaN compares false and so counts as not neutral.
bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= kPlacementEpsilon;
}
} // namespace

const char* GetTextureDimensionName(int dimension)
{
    return dimension >= 0 && dimension < kTexDimCount ? kTextureDimensionNames[dimension] : "?";
}

// ForgetTexture only clears the slot's pointer and does not call RemoveTexEnvUser, so the list
// stays unchanged while this loop walks it.
TexEnvTexture::~TexEnvTexture()
{
    for (TexEnv* texEnv : m_TexEnvUsers)
        texEnv->ForgetTexture();
}

// Removes every entry equal to texEnv and keeps the order of the rest; an unknown pointer changes
// nothing.
void TexEnvTexture::RemoveTexEnvUser(TexEnv* texEnv)
{
    m_TexEnvUsers.erase(std::remove(m_TexEnvUsers.begin(), m_TexEnvUsers.end(), texEnv), m_TexEnvUsers.end());
}

TextureID GetDefaultTextureID(int dimension)
{
    return dimension >= 0 && dimension < kTexDimCount ? g_DefaultTextureIDs[dimension] : 0;
}

// An out-of-range dimension is ignored, matching GetDefaultTextureID, which answers 0 for it.
void SetDefaultTextureID(int dimension, TextureID texture)
{
    if (dimension >= 0 && dimension < kTexDimCount)
        g_DefaultTextureIDs[dimension] = texture;
}

// ---------------------------------------------------------------------------------------------------
// [Assignment]

TexEnv::TexEnv()
{
    SetIdentity(m_Matrix);
    const float placement[kPlacementCount] = {1, 1, 0, 0, 0, 0, 0};
    std::memcpy(m_Placement, placement, sizeof(m_Placement));
}

// m_Texture starts out null here, so LinkTexture sees a change and registers the copy as a user in
// its own right. Copying the pointer directly would leave the copy out of the texture's list, and
// it would not be told when the texture is destroyed.
TexEnv::TexEnv(const TexEnv& other)
    : boundDimension(other.boundDimension), declaredDimension(other.declaredDimension),
      texGenMode(other.texGenMode), defaultTextureName(other.defaultTextureName), matrixName(other.matrixName),
      identityMatrix(other.identityMatrix), assignedTextureID(other.assignedTextureID),
      effectiveTextureID(other.effectiveTextureID), mipBias(other.mipBias)
{
    uvScale[0] = other.uvScale[0];
    uvScale[1] = other.uvScale[1];
    std::memcpy(m_Matrix, other.m_Matrix, sizeof(m_Matrix));
    std::memcpy(m_Placement, other.m_Placement, sizeof(m_Placement));
    LinkTexture(other.m_Texture);
}

// Leaves the texture's user list, which would otherwise keep a pointer to a destroyed slot.
TexEnv::~TexEnv()
{
    LinkTexture(nullptr);
}

// Keeps the pointer and the user list in step: the old texture drops this slot before the new one
// adds it. The early return for an unchanged texture prevents a second entry in the list, and also
// covers null to null.
void TexEnv::LinkTexture(TexEnvTexture* texture)
{
    if (m_Texture == texture)
        return;
    if (m_Texture)
        m_Texture->RemoveTexEnvUser(this);
    m_Texture = texture;
    if (m_Texture)
        m_Texture->AddTexEnvUser(this);
}

// Does nothing for a slot without an owner, such as a fresh copy.
void TexEnv::MarkOwnerChanged()
{
    if (m_Owner)
        m_Owner->MarkOwnerChanged();
}

namespace
{
// The texture a default texture name stands for: a built-in environment's or a global texture's.
TextureID DefaultNameTextureID(FastPropertyName name)
{
    if (!name.IsValid())
        return 0;
    const TexEnv* found = nullptr;
    // Built-in names index the device's own table, which exists only with a device; without one
    // the result is 0. Names that are not built-in, or whose index is past the table, are looked
    // up among the global properties.
    if (name.IsBuiltinTexEnv() && name.BuiltinIndex() < kShaderTexEnvCount)
        found = IsGfxDevice() ? GetGfxDevice().GetBuiltinParamValues().texEnvs[name.BuiltinIndex()] : nullptr;
    else
        found = GetGlobalProperties().GetTexEnv(name);
    return found ? found->effectiveTextureID : 0;
}
} // namespace

// The neutral UV scale and bias are written first, so an assignment by ID alone ends up with them;
// a texture object then replaces them with its own values. With ID 0 the default name is resolved
// now and the result stored, so a later change of that global texture does not reach
// effectiveTextureID by itself.
void TexEnv::SetTexture(TextureID id, int dimension, TexEnvTexture* texture, float* stCompanion)
{
    m_STCompanion = stCompanion;
    assignedTextureID = id;
    effectiveTextureID = id != 0 ? id : DefaultNameTextureID(defaultTextureName);
    uvScale[0] = uvScale[1] = 1.0f;
    boundDimension = dimension;
    mipBias = 0.0f;
    LinkTexture(texture);
    if (!texture)
        return;
    TexEnvTextureValues values = texture->GetTexEnvValues();
    uvScale[0] = values.uvScaleX;
    uvScale[1] = values.uvScaleY;
    mipBias = values.mipBias;
    if (declaredDimension != kTexDimAny && declaredDimension != values.dimension)
    {
        ErrorString(Format("Error assigning %s texture to %s texture property: Dimensions must match",
                           GetTextureDimensionName(values.dimension), GetTextureDimensionName(declaredDimension)));
    }
}

// A null texture clears the slot but keeps the companion pointer, and leaves texelVector and the
// built-in vector as they were. Otherwise both receive texel width, texel height, data width and
// data height, in that order.
void TexEnv::AssignTexture(TexEnvTexture* texture, float texelVector[4], int builtinVectorIndex)
{
    if (!texture)
    {
        SetTexture(0, kTexDimNone, nullptr, m_STCompanion);
        return;
    }
    TexEnvTextureValues values = texture->GetTexEnvValues();
    SetTexture(values.textureID, values.dimension, texture, m_STCompanion);
    const float texel[4] = {values.texelSizeX, values.texelSizeY, values.dataWidth, values.dataHeight};
    if (texelVector)
        std::memcpy(texelVector, texel, sizeof(texel));
    if (builtinVectorIndex != -1 && IsGfxDevice())
        std::memcpy(GetGfxDevice().GetBuiltinParamValues().GetVectorParam(builtinVectorIndex), texel, sizeof(texel));
}

// Changes only the ID that is sampled: assignedTextureID and boundDimension keep their values.
// Unlinking stops the slot from following the previous texture object, and with the companion gone
// a later SetUVScale writes no "_ST" vector.
void TexEnv::SetTextureIDWithUVScale(TextureID id, float uvScaleX, float uvScaleY)
{
    mipBias = 0.0f;
    effectiveTextureID = id;
    LinkTexture(nullptr);
    m_STCompanion = nullptr;
    uvScale[0] = uvScaleX;
    uvScale[1] = uvScaleY;
}

// With scale x 2 and a UV scale of 0.5, out[0] is 1.
void TexEnv::WriteST(float out[4]) const
{
    out[0] = m_Placement[0] * uvScale[0];
    out[1] = m_Placement[1] * uvScale[1];
    out[2] = m_Placement[2];
    out[3] = m_Placement[3];
}

// The scale is stored before WriteST runs, since WriteST reads it from the slot.
void TexEnv::SetUVScale(float x, float y)
{
    uvScale[0] = x;
    uvScale[1] = y;
    if (m_STCompanion)
        WriteST(m_STCompanion);
    MarkOwnerChanged();
}

void TexEnv::SetBias(float bias)
{
    mipBias = bias;
    MarkOwnerChanged();
}

// ---------------------------------------------------------------------------------------------------
// [Placement]

void TexEnv::ResetMatrix()
{
    matrixName = FastPropertyName();
    SetIdentity(m_Matrix);
    identityMatrix = true;
    const float placement[kPlacementCount] = {1, 1, 0, 0, 0, 0, 0};
    std::memcpy(m_Placement, placement, sizeof(m_Placement));
}

// Also drops the matrix name, because GetMatrix prefers a named property over m_Matrix. The
// placement numbers stay untouched, so the next call that reaches UpdateMatrix replaces these
// values with a matrix built from them.
void TexEnv::SetMatrix(const float values[16])
{
    matrixName = FastPropertyName();
    std::memcpy(m_Matrix, values, sizeof(m_Matrix));
    identityMatrix = false;
}

// Both values must be near neutral to be snapped: 1.0000005 and 1 are stored as 1 and 1, while
// 1.0000005 and 2 are stored as given. A neutral pair does not set the identity flag again, as
// rotation or the other pair may still be in effect; ResetMatrix does that.
void TexEnv::SetPlacementPair(int first, float x, float y, float neutral)
{
    if (NearlyEqual(x, neutral) && NearlyEqual(y, neutral))
    {
        m_Placement[first] = m_Placement[first + 1] = neutral;
    }
    else
    {
        m_Placement[first] = x;
        m_Placement[first + 1] = y;
        identityMatrix = false;
    }
    UpdateMatrix();
}

void TexEnv::SetScale(float x, float y)
{
    SetPlacementPair(0, x, y, 1.0f);
}

void TexEnv::SetOffset(float x, float y)
{
    SetPlacementPair(2, x, y, 0.0f);
}

// The identity flag can stay as it is: with scale 1 and no rotation the pivot cancels out, as px -
// 1 * px is 0.
void TexEnv::SetPivot(float x, float y)
{
    m_Placement[4] = x;
    m_Placement[5] = y;
    UpdateMatrix();
}

void TexEnv::SetRotation(float degrees)
{
    if (!NearlyEqual(degrees, 0.0f))
        identityMatrix = false;
    m_Placement[6] = degrees;
    UpdateMatrix();
}

// Clears the identity flag for any value, even a neutral one. Without rotation it writes just the
// scale and translation elements; with rotation these depend on each other, so the matrix is
// rebuilt.
void TexEnv::SetPlacementComponent(int component, float value)
{
    if (component < 0 || component >= kPlacementCount)
        return;
    identityMatrix = false;
    m_Placement[component] = value;
    if (m_Placement[6] != 0.0f)
    {
        UpdateMatrix();
        return;
    }
    m_Matrix[0] = m_Placement[0];
    m_Matrix[5] = m_Placement[1];
    m_Matrix[12] = m_Placement[2];
    m_Matrix[13] = m_Placement[3];
}

// Scales and rotates about the pivot, then adds the offset; translation sits in elements 12 and
// 13. With scale 2, pivot 0.5 and no rotation, element 12 is 0.5 - 2 * 0.5 = -0.5, so u = 0.5 maps
// to 2 * 0.5 - 0.5 = 0.5 and the pivot stays in place.
void TexEnv::UpdateMatrix()
{
    const float sx = m_Placement[0], sy = m_Placement[1];
    const float ox = m_Placement[2], oy = m_Placement[3];
    const float px = m_Placement[4], py = m_Placement[5];
    const float r = m_Placement[6];
    float c = 1.0f, n = 0.0f;
    if (r != 0.0f)
    {
        const float angle = r / 360.0f * 2.0f * 3.1415927f;
        c = std::cos(angle);
        n = std::sin(angle);
    }
    std::memset(m_Matrix, 0, sizeof(m_Matrix));
    m_Matrix[0] = sx * c;
    m_Matrix[1] = -sx * n;
    m_Matrix[4] = sy * n;
    m_Matrix[5] = sy * c;
    m_Matrix[12] = ox + px - sx * c * px - sy * n * py;
    m_Matrix[13] = oy + py + sx * n * px - sy * c * py;
    m_Matrix[10] = m_Matrix[15] = 1.0f;
}

// ---------------------------------------------------------------------------------------------------
// [Device data]

void TexEnv::GetMatrix(const ShaderPropertySheet* sheet, float outMatrix[16], bool& outIdentity) const
{
    if (matrixName.IsValid())
    {
        MatrixLookup found = FindMatrixProperty(sheet, matrixName, 16);
        // Filled first so that a property with fewer than 16 values leaves the remaining elements
        // as identity.
        SetIdentity(outMatrix);
        std::memcpy(outMatrix, found.values, size_t(found.count) * sizeof(float));
        outIdentity = false;
    }
    else
    {
        std::memcpy(outMatrix, m_Matrix, sizeof(m_Matrix));
        outIdentity = identityMatrix;
    }
    if (uvScale[0] == 1.0f && uvScale[1] == 1.0f)
        return;
    outIdentity = false;
    // Scales the first two elements of each column, including the translation: a UV scale of 0.5
    // turns an offset of 0.25 into 0.125.
    for (int column = 0; column < 4; ++column)
    {
        outMatrix[column * 4 + 0] *= uvScale[0];
        outMatrix[column * 4 + 1] *= uvScale[1];
    }
}

void TexEnv::PrepareData(int samplerUnit, const ShaderPropertySheet* sheet, TexEnvUnitData& out) const
{
    std::memset(&out, 0, sizeof(out));
    TextureID texture = effectiveTextureID;
    int dimension = boundDimension;
    // Tests the effective ID, so a default found by name comes before the per-dimension default.
    // That one is chosen by the declared dimension, while the dimension sent on is the bound one,
    // or 2D when none is bound.
    if (texture == 0)
    {
        texture = GetDefaultTextureID(declaredDimension);
        if (dimension == kTexDimNone || dimension == kTexDimAny)
            dimension = kTexDim2D;
    }
    out.textureID = texture;
    out.samplerUnit = samplerUnit;
    out.mipBias = mipBias;
    bool identity = false;
    GetMatrix(sheet, out.matrix, identity);
    // Texgen mode 3 with an identity matrix adds 0x30 and 0x100 to the dimension bits. The masks
    // keep an oversized value from spilling into its neighbour's bits.
    out.flags = UInt32(dimension & TexEnvUnitData::kDimensionMask) |
                (UInt32(texGenMode & 0xF) << TexEnvUnitData::kTexGenShift) |
                (identity ? UInt32(TexEnvUnitData::kIdentityMatrix) : 0u);
}

// Dimensions other than 3D and cube count as supported, including values outside the enum.
bool IsTextureDimensionSupported(int dimension)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (dimension == kTexDim3D)
        return caps.has3DTextures;
    if (dimension == kTexDimCube)
        return caps.hasCubeMaps;
    return true;
}

void ApplyTexEnvToTextureUnit(int unit, int samplerUnit, const TexEnvUnitData& data)
{
    GfxDevice& device = GetRealGfxDevice();
    device.SetTexture(kShaderFragment, unit, samplerUnit, data.textureID, data.GetDimension(), data.mipBias);
    if (unit < 8)
        device.SetTextureTransform(unit, data.GetDimension(), data.GetTexGen(), data.IsIdentity(), data.matrix);
}
