#pragma once
// The small textures the engine generates for itself when rendering is first set up (white, black, red,
// grey, the default normal, a grey ramp, random rotations, light falloff and attenuation lookups, the
// default 2D, volume and cube textures and the level-of-detail dither mask), and the helpers that make
// a texture at run time and fill it pixel by pixel through a generator.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <functional>

class Cubemap;
class Texture;
class Texture2D;
class Texture3D;

// Called once per pixel with the pixel's bytes and its position.
typedef std::function<void(Texture2D* texture, UInt8* pixel, int x, int y, int width, int height)>
    TextureGenerator2D;
typedef std::function<void(UInt8* pixel, int x, int y, int z, int width, int height, int depth)>
    TextureGenerator3D;
// Receives the texel's direction, not normalised.
typedef std::function<void(UInt8* pixel, const Vector3f& direction)> TextureGeneratorCube;

// Hidden, never saved run-time textures (anisotropy 0), filled and uploaded; null when the size or
// format is refused.
Texture2D* CreateGeneratedTexture2D(int width, int height, int format, const TextureGenerator2D& generator,
                                    bool mipMaps);
Texture3D* CreateGeneratedTexture3D(int width, int height, int depth, int format,
                                    const TextureGenerator3D& generator);
Cubemap* CreateGeneratedCubemap(int size, int format, const TextureGeneratorCube& generator);

// Creates every built-in texture, once; later calls do nothing.
void CreateBuiltinTextures();

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinRadialFalloffTexture();
TextureID GetBuiltinBlackTextureID();
// 2 the default 2D texture, 3 the default volume, 4 the default cube, 5 (any) the default 2D texture;
// null for other values and for kinds the device lacks.
Texture* GetDefaultTextureForDimension(int dimension);

// The light attenuation the attenuation lookup stores at the normalised squared distance t.
float LightAttenuationTextureValue(float t);
