/*
 * Generates small textures in code and hands them to the device as its built-in environments and
 * per-dimension defaults. The CreateGenerated functions make a hidden texture, run a generator
 * over its texels in memory order and then upload it. CreateBuiltinTextures fills one static set
 * through them, once, and only then assigns the environments and publishes the default texture
 * IDs, since both steps read the finished set. The getters return pointers from that set, which
 * are null until it has been filled.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/FloatConversion.h"

#include <cmath>
#include <cstring>
#include <string>

// ===================================================================================================
// Generated textures
// ===================================================================================================

namespace
{
// Reset and AwakeFromLoad run before the hide flags and the anisotropy are set, so neither can
// undo them. The texture has no size or pixels yet; the caller gives it those with InitTexture.
template <class T> T* CreateRuntimeTexture()
{
    T* texture = Object::Produce<T>();
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(Object::kHideAndDontSave);
    texture->GetSettings().m_Aniso = 0;
    return texture;
}

// The cube faces in the device's order: +X, -X, +Y, -Y, +Z, -Z, from u, v in [-1, 1).
Vector3f GetCubeTexelDirection(int face, float u, float v)
{
    // The component fixed at 1 or -1 is the face's axis, and u and v fill the other two. For
    // example, face 0 at u = -1, v = -1 gives (1, 1, 1), a corner of the cube.
    switch (face)
    {
    case 0:
        return Vector3f(1.0f, -v, -u);
    case 1:
        return Vector3f(-1.0f, -v, u);
    case 2:
        return Vector3f(u, 1.0f, v);
    case 3:
        return Vector3f(u, -1.0f, -v);
    case 4:
        return Vector3f(u, -v, 1.0f);
    default:
        return Vector3f(-u, -v, -1.0f);
    }
}
} // namespace

Texture2D* CreateGeneratedTexture2D(int width, int height, int format, const TextureGenerator2D& generator,
                                    bool mipMaps)
{
    Texture2D* texture = CreateRuntimeTexture<Texture2D>();
    if (!texture->InitTexture(width, height, format, mipMaps ? kTextureInitMipMapFlag : 0, 1))
        return nullptr;
    const int bytes = GetBytesFromTextureFormat(format);
    UInt8* pixel = texture->GetRawImageData();
    // Rows are packed without padding, so one pointer runs through the whole image. The order, x
    // fastest and then y, is also the call order that a generator with state of its own depends
    // on.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += bytes)
            generator(texture, pixel, x, y, width, height);
    // The loop wrote level 0 only; with a mip chain the smaller levels still have to be made from
    // it, which the other call leaves out.
    if (mipMaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

Texture3D* CreateGeneratedTexture3D(int width, int height, int depth, int format,
                                    const TextureGenerator3D& generator)
{
    Texture3D* texture = CreateRuntimeTexture<Texture3D>();
    if (!texture->InitTexture(width, height, depth, format, false))
        return nullptr;
    const int bytes = GetBytesFromTextureFormat(format);
    UInt8* pixel = texture->GetImageData();
    // Slices follow one another in memory, so z is the outermost loop and the pointer is never
    // reset.
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += bytes)
                generator(pixel, x, y, z, width, height, depth);
    texture->Apply(false);
    return texture;
}

Cubemap* CreateGeneratedCubemap(int size, int format, const TextureGeneratorCube& generator)
{
    Cubemap* cubemap = CreateRuntimeTexture<Cubemap>();
    if (!cubemap->InitTexture(size, size, format, 0))
        return nullptr;
    const int bytes = GetBytesFromTextureFormat(format);
    for (int face = 0; face < 6; ++face)
    {
        // The pointer is fetched anew for each face, so nothing here depends on how far apart the
        // faces lie in memory.
        UInt8* pixel = cubemap->GetRawImageData(face);
        // u and v are taken at the texel's lower edge, not its centre: with size 4 they are -1,
        // -0.5, 0 and 0.5, and with size 1 the single texel gets -1.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x, pixel += bytes)
                generator(pixel, GetCubeTexelDirection(face, 2.0f * x / size - 1.0f, 2.0f * y / size - 1.0f));
    }
    cubemap->UpdateImageDataDontTouchMipmap();
    return cubemap;
}

float LightAttenuationTextureValue(float t)
{
    if (t > 1.0f)
        return 0.0f;
    // Falls from 1 at t = 0 to 1/17 (about 0.059) at t = 0.64, and would still be 1/26 at t = 1.
    float value = 1.0f / (1.0f + 25.0f * t);
    // Fades that remainder linearly to zero at t = 1, so the light has no visible rim at its
    // range. The factor is 1 at 0.64, so the curve has no jump there; at t = 0.82 it is 0.5,
    // giving about 0.0465 × 0.5 = 0.023.
    if (t >= 0.64f)
        value *= 1.0f - (t - 0.64f) / 0.36f;
    return value;
}

// ===================================================================================================
// The built-in textures
// ===================================================================================================

namespace
{
// Pointers to the generated textures. The volume, dither mask and cube entries stay null on a
// device without that texture kind, so whoever reads them must allow for null.
struct BuiltinTextureSet
{
    Texture2D* normal = nullptr;
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* randomRotation = nullptr;
    Texture2D* red = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* greyscaleRamp = nullptr;
    Texture2D* radialFalloff = nullptr;
    Texture2D* attenuation = nullptr;
    Texture2D* default2D = nullptr;
    Texture3D* defaultVolume = nullptr;
    Cubemap* defaultCube = nullptr;
    Texture3D* ditherMask = nullptr;
};

BuiltinTextureSet s_BuiltinTextures;
bool s_BuiltinTexturesCreated = false;

// A generator writing one RGBA32 colour everywhere.
TextureGenerator2D SolidColor(UInt8 r, UInt8 g, UInt8 b, UInt8 a)
{
    // Captures the colour by value, because the generator is called after this function has
    // returned.
    return [=](Texture2D*, UInt8* pixel, int, int, int, int)
    {
        pixel[0] = r;
        pixel[1] = g;
        pixel[2] = b;
        pixel[3] = a;
    };
}

// The random-rotation texture's own xorshift generator: the same texture on every run.
class BuiltinRotationRandom
{
public:
    UInt32 Next()
    {
        // A step of a four-word xorshift: the words move down by one and the new one mixes the
        // oldest with the newest. The state must not be all zero, or it would yield zeros forever;
        // changing a seed or the number of calls per texel changes the texture.
        const UInt32 t = m_X ^ (m_X << 11);
        m_X = m_Y;
        m_Y = m_Z;
        m_Z = m_W;
        m_W = m_W ^ (m_W >> 19) ^ t ^ (t >> 8);
        return m_W;
    }

private:
    UInt32 m_X = 0;
    UInt32 m_Y = 1;
    UInt32 m_Z = 1812433254u;
    UInt32 m_W = 1900727103u;
};

Texture2D* CreateRandomRotationTexture()
{
    // Captured by reference so that its state carries on from texel to texel; it outlives the
    // generator, which runs only inside the call below.
    BuiltinRotationRandom random;
    return CreateGeneratedTexture2D(
        16, 16, kTexFormatRGBA32,
        [&random](Texture2D*, UInt8* pixel, int, int, int, int)
        {
            // Keeps the low 23 bits and divides by their largest value, 8388607, so unit covers 0
            // to 1 with both ends included.
            const float unit = static_cast<float>((random.Next() & 0x7FFFFF) * (1.0 / 8388607.0));
            const float angle = unit * 6.2831855f;
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            // The four bytes hold the 2×2 rotation matrix (c, -s, s, c), each entry moved from
            // [-1, 1] to [0, 1]. A shader gets it back with value × 2 - 1.
            pixel[0] = NormalizedToByte(0.5f + 0.5f * c);
            pixel[1] = NormalizedToByte(0.5f - 0.5f * s);
            pixel[2] = NormalizedToByte(0.5f + 0.5f * s);
            pixel[3] = NormalizedToByte(0.5f + 0.5f * c);
        },
        false);
}

Texture2D* CreateRadialFalloffTexture()
{
    return CreateGeneratedTexture2D(
        64, 64, kTexFormatAlpha8,
        [](Texture2D*, UInt8* pixel, int x, int y, int, int)
        {
            // The centre lies on texel 32, so dx runs from -1 at x = 0 to 31/32 at x = 63, and
            // only the left and top edges reach the full radius.
            const float dx = (x - 32) / 32.0f;
            const float dy = (y - 32) / 32.0f;
            // One minus the squared distance, rounded to a byte: 255 at the centre, 191 halfway
            // out (0.75 × 255 + 0.5 = 191.75) and 0 from radius 1 outwards. The min keeps the
            // corners from going negative.
            pixel[0] =
                static_cast<UInt8>(std::floor((1.0f - std::min(1.0f, dx * dx + dy * dy)) * 255.0f + 0.5f));
        },
        false);
}

Texture2D* CreateAttenuationTexture()
{
    // 16 bits are preferred because the curve's tail is very small: at x = 512 (t = 0.5) the value
    // 0.074 is stored as 4854 of 65535, but as only 19 of 255 in the 8-bit fallback.
    if (GetGraphicsCaps().supportsTextureFormat[kTexFormatLum16])
        return CreateGeneratedTexture2D(
            1024, 1, kTexFormatLum16,
            [](Texture2D*, UInt8* pixel, int x, int, int, int)
            {
                const UInt16 value = static_cast<UInt16>(
                    std::floor(65535.0f * LightAttenuationTextureValue(x / 1024.0f) + 0.5f));
                // Copied as bytes because pixel is a byte pointer; the value keeps the machine's
                // own byte order.
                std::memcpy(pixel, &value, sizeof(value));
            },
            false);
    return CreateGeneratedTexture2D(
        1024, 1, kTexFormatAlpha8,
        [](Texture2D*, UInt8* pixel, int x, int, int, int) {
            pixel[0] =
                static_cast<UInt8>(std::floor(255.0f * LightAttenuationTextureValue(x / 1024.0f) + 0.5f));
        },
        false);
}

// Slice i (0..7) is set where the threshold is below i; slice 15 - i is its inverse.
Texture3D* CreateDitherMaskTexture()
{
    // The values 0 to 7 occur once each and 9 fills the other eight places. Slice i of the lower
    // half therefore has exactly i texels set, and a 9 is never below any slice number.
    static const int kThresholds[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    Texture3D* texture = CreateGeneratedTexture3D(4, 4, 16, kTexFormatAlpha8,
                                                  [](UInt8* pixel, int x, int y, int z, int, int, int)
                                                  {
                                                      const int slice = z < 8 ? z : 15 - z;
                                                      const bool set = kThresholds[y * 4 + x] < slice;
                                                      // Flips the pattern in the upper half. Slice 7 has 7
                                                      // texels set, slice 8 is its inverse with 9, and
                                                      // slice 15, the inverse of the empty slice 0, has
                                                      // all 16.
                                                      pixel[0] = set != (z >= 8) ? 255 : 0;
                                                  });
    // Filtering would blend neighbouring texels and slices into values between 0 and 255, and the
    // mask would no longer be on or off.
    if (texture != nullptr)
        texture->SetFilterMode(kTexFilterNearest);
    return texture;
}
// Gives the texture to the device's built-in environment of that name; its texel size and data size go
// to the built-in vector named after the environment with "_TexelSize" appended.
void AssignBuiltinTexEnv(Texture* texture, const char* texEnvName)
{
    int texEnvIndex = -1;
    // A null texture, such as the dither mask on a device without volume textures, leaves the
    // environment as it was.
    if (texture == nullptr || !IsGfxDevice() || !GetBuiltinTexEnvParamIndex(texEnvName, texEnvIndex))
        return;
    const std::string texelSizeName = std::string(texEnvName) + "_TexelSize";
    int vectorIndex = -1;
    // The texel size is optional: -1 stands for no such vector, whatever the failed lookup left in
    // the variable.
    if (!GetBuiltinVectorParamIndex(texelSizeName.c_str(), vectorIndex))
        vectorIndex = -1;
    GetGfxDevice().GetBuiltinParamValues().texEnvs[texEnvIndex]->AssignTexture(texture, nullptr, vectorIndex);
}

// Every built-in environment with its texture; the black texture also stands in for the lightmaps.
void AssignBuiltinTexEnvs(const BuiltinTextureSet& set)
{
    const struct
    {
        Texture* texture;
        const char* texEnvName;
    } kAssignments[] = {
        {set.normal, "bump"},
        {set.white, "white"},
        {set.black, "black"},
        {set.black, "lightmap"},
        {set.black, "zelta_Lightmap"},
        {set.black, "zelta_LightmapInd"},
        {set.black, "zelta_LightmapThird"},
        {set.randomRotation, "zelta_RandomRotation16"},
        {set.red, "red"},
        {set.grey, "gray"},
        {set.grey, "grey"},
        {set.greyscaleRamp, "grayscaleRamp"},
        {set.greyscaleRamp, "greyscaleRamp"},
        {set.ditherMask, "_DitherMaskLOD"},
    };
    for (const auto& assignment : kAssignments)
        AssignBuiltinTexEnv(assignment.texture, assignment.texEnvName);
}

// Environments with nothing assigned sample the default texture of their dimension.
void PublishDefaultTextureIDs()
{
    for (int dimension = kTexDim2D; dimension <= kTexDimAny; ++dimension)
    {
        const Texture* texture = GetDefaultTextureForDimension(dimension);
        // An ID of 0 is published for a dimension whose default texture was not created.
        SetDefaultTextureID(dimension, texture != nullptr ? texture->GetTextureID() : 0);
    }
}
} // namespace

void CreateBuiltinTextures()
{
    if (s_BuiltinTexturesCreated)
        return;
    // Set before the work starts, so a call arriving during creation returns at once.
    s_BuiltinTexturesCreated = true;
    BuiltinTextureSet& set = s_BuiltinTextures;
    // Unpacked as value × 2 - 1, 127 gives about 0 and 255 gives 1: a normal pointing straight out
    // of the surface.
    set.normal = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, SolidColor(127, 127, 255, 127), false);
    set.white = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, SolidColor(255, 255, 255, 255), false);
    set.black = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, SolidColor(0, 0, 0, 0), false);
    set.randomRotation = CreateRandomRotationTexture();
    set.red = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, SolidColor(255, 0, 0, 0), true);
    set.grey = CreateGeneratedTexture2D(4, 4, kTexFormatRGBA32, SolidColor(127, 127, 127, 127), false);
    // The width of 256 makes column x hold exactly the byte x in all four channels.
    set.greyscaleRamp = CreateGeneratedTexture2D(
        256, 2, kTexFormatRGBA32,
        [](Texture2D*, UInt8* pixel, int x, int, int, int) { std::memset(pixel, x, 4); }, false);
    // With repeat wrapping, a filtered lookup at either end would mix black and white.
    set.greyscaleRamp->SetWrapMode(kTexWrapClamp);
    set.radialFalloff = CreateRadialFalloffTexture();
    set.attenuation = CreateAttenuationTexture();
    set.default2D = CreateGeneratedTexture2D(16, 16, kTexFormatRGBA32, SolidColor(128, 128, 128, 128), false);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.has3DTextures)
        set.defaultVolume = CreateGeneratedTexture3D(1, 1, 1, kTexFormatRGBA32,
                                                     [](UInt8* pixel, int, int, int, int, int, int)
                                                     { std::memset(pixel, 128, 4); });
    if (caps.hasCubeMaps)
    {
        set.defaultCube = CreateGeneratedCubemap(
            1, kTexFormatRGBA32, [](UInt8* pixel, const Vector3f&) { std::memset(pixel, 128, 4); });
        set.defaultCube->SetWrapMode(kTexWrapClamp);
    }
    if (caps.has3DTextures)
        set.ditherMask = CreateDitherMaskTexture();
    AssignBuiltinTexEnvs(set);
    // Must follow the creation of the default textures, because it reads them back through
    // GetDefaultTextureForDimension.
    PublishDefaultTextureIDs();
}

Texture2D* GetBuiltinWhiteTexture()
{
    return s_BuiltinTextures.white;
}

Texture2D* GetBuiltinBlackTexture()
{
    return s_BuiltinTextures.black;
}

Texture2D* GetBuiltinAttenuationTexture()
{
    return s_BuiltinTextures.attenuation;
}

Texture2D* GetBuiltinRadialFalloffTexture()
{
    return s_BuiltinTextures.radialFalloff;
}

TextureID GetBuiltinBlackTextureID()
{
    return s_BuiltinTextures.black != nullptr ? s_BuiltinTextures.black->GetTextureID() : 0;
}

Texture* GetDefaultTextureForDimension(int dimension)
{
    switch (dimension)
    {
    case kTexDim2D:
    case 5:
        return s_BuiltinTextures.default2D;
    case kTexDim3D:
        return s_BuiltinTextures.defaultVolume;
    case kTexDimCube:
        return s_BuiltinTextures.defaultCube;
    default:
        return nullptr;
    }
}
