// assettool: textures of a description. Keys of an "object Texture2D" or "object Cubemap":
//   name = "Checker"            the texture's name
//   png = "checker.png"         Texture2D: the pixels (relative to the description's folder)
//   faces = [ "px.png" ... ]    Cubemap: six square power-of-two faces of one size, +X -X +Y -Y +Z -Z
//   format = 4                  an uncompressed texture format (default 4, RGBA32), or 10 (DXT1) or 12
//                               (DXT5), compressed on the CPU from the image and its mip chain
//   mipmaps = true              a full mip chain built from the image (default true)
//   filter = 1, aniso = 1, mipbias = 0, wrap = 0   sampler settings (defaults as shown)
//   readable = true, lightmapformat = 0, colorspace = 0
#include "Tools/assettool/TextureBuild.h"

#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/DXTCompressor.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/TextureStorage.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Tools/assettool/Description.h"
#include "Tools/assettool/PngReader.h"

#include <cstdio>
#include <vector>

namespace
{
const int kCubemapFaces = 6;

bool TextureError(const std::string& where, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", where.c_str(), line, what.c_str());
    return false;
}

struct TextureSource
{
    std::string name;
    std::vector<const DescriptionValue*> images; // one PNG path a texture image
    int imagesLine = 0;
    int format = kTexFormatRGBA32;
    bool mipMaps = true;
    bool readable = true;
    int filter = kTexFilterBilinear;
    int aniso = 1;
    float mipBias = 0.0f;
    int wrap = kTexWrapRepeat;
    int lightmapFormat = 0;
    int colorSpace = 0;
};

bool IsIntegerIn(const DescriptionValue& value, int lowest, int highest)
{
    return value.kind == DescriptionValue::kNumber && value.isInteger && value.integer >= lowest &&
           value.integer <= highest;
}

// One key of the description into the source; false when the key is unknown or its value does not fit.
bool ReadTextureKey(const DescriptionAssignment& assignment, bool cubemap, TextureSource& source)
{
    const DescriptionValue& value = assignment.value;
    const std::string& key = assignment.path;
    if (key == "name" && value.kind == DescriptionValue::kString)
        source.name = value.text;
    else if (key == (cubemap ? "faces" : "png") &&
             (cubemap ? value.kind == DescriptionValue::kArray : value.kind == DescriptionValue::kString))
    {
        source.imagesLine = assignment.line;
        if (!cubemap)
            source.images.push_back(&value);
        for (const DescriptionValue& face : value.elements)
        {
            if (face.kind != DescriptionValue::kString)
                return false;
            source.images.push_back(&face);
        }
    }
    else if (key == "format" && IsIntegerIn(value, 1, kTexFormatBGRA32) &&
             (IsPixelAccessTextureFormat(static_cast<int>(value.integer)) ||
              value.integer == kTexFormatDXT1 || value.integer == kTexFormatDXT5))
        source.format = static_cast<int>(value.integer);
    else if (key == "mipmaps" && value.kind == DescriptionValue::kBool)
        source.mipMaps = value.integer != 0;
    else if (key == "readable" && value.kind == DescriptionValue::kBool)
        source.readable = value.integer != 0;
    else if (key == "filter" && IsIntegerIn(value, kTexFilterNearest, kTexFilterTrilinear))
        source.filter = static_cast<int>(value.integer);
    else if (key == "aniso" && IsIntegerIn(value, 0, 16))
        source.aniso = static_cast<int>(value.integer);
    else if (key == "mipbias" && value.kind == DescriptionValue::kNumber)
        source.mipBias = static_cast<float>(value.real);
    else if (key == "wrap" && IsIntegerIn(value, kTexWrapRepeat, kTexWrapClamp))
        source.wrap = static_cast<int>(value.integer);
    else if (key == "lightmapformat" && IsIntegerIn(value, 0, 1000))
        source.lightmapFormat = static_cast<int>(value.integer);
    else if (key == "colorspace" && IsIntegerIn(value, 0, 1))
        source.colorSpace = static_cast<int>(value.integer);
    else
        return false;
    return true;
}

// The images of the source, all of one size (and square powers of two for cube maps).
bool ReadTextureImages(const TextureSource& source, bool cubemap, const std::string& sourceName, int line,
                       std::vector<PNGPixels>& images)
{
    const size_t expected = cubemap ? kCubemapFaces : 1;
    if (source.images.size() != expected)
        return TextureError(sourceName, line,
                            cubemap ? "a cube map takes 'faces' of six PNG files"
                                    : "a texture takes one 'png' file");
    images.resize(expected);
    for (size_t i = 0; i < expected; ++i)
    {
        std::string error;
        if (!ReadPngFile(ResolveDescriptionPath(source.images[i]->text, sourceName), images[i], error))
            return TextureError(sourceName, source.imagesLine, error);
        if (images[i].width != images[0].width || images[i].height != images[0].height)
            return TextureError(sourceName, source.imagesLine, "the faces differ in size");
    }
    if (cubemap && (images[0].width != images[0].height || !IsPowerOfTwoTextureSize(images[0].width)))
        return TextureError(sourceName, source.imagesLine,
                            "cube-map faces must be square powers of two, not " +
                                std::to_string(images[0].width) + " x " + std::to_string(images[0].height));
    return true;
}

// Level 0 of every image from its PNG, then the mip chains: filled directly in pixel formats, or built
// in RGBA32 and compressed (offline, so with the compressor's high quality) for DXT.
void FillTextureImages(Texture2D& texture, const std::vector<PNGPixels>& images)
{
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    const int format = texture.GetTextureFormat();
    const bool compressed = IsCompressedDXTTextureFormat(format);
    const int levels = texture.GetMipmapCount();
    std::vector<UInt8> chain;
    for (size_t i = 0; i < images.size(); ++i)
    {
        const ImageReference source(width, height, width * 4, kTexFormatRGBA32,
                                    const_cast<UInt8*>(images[i].rgba.data()));
        if (!compressed)
        {
            ImageReference level0;
            texture.GetWriteImageReference(&level0, static_cast<int>(i), 0);
            BlitImage(source, level0, kBlitModeCopy);
            continue;
        }
        chain.assign(images[i].rgba.begin(), images[i].rgba.end());
        chain.resize(size_t(CalculateMipMapsSize(width, height, kTexFormatRGBA32, levels)));
        if (levels > 1)
            BuildMipMapChain(chain.data(), width, height, 1, kTexFormatRGBA32);
        CompressMipChainDXT(width, height, levels, chain.data(), texture.GetRawImageData(static_cast<int>(i)),
                            format == kTexFormatDXT5, true);
    }
    if (!compressed)
        texture.RebuildMipMap();
}
} // namespace

Texture2D* BuildTextureFromDescription(const DescriptionObject& object, int classID,
                                       const std::string& sourceName)
{
    const bool cubemap = classID == ClassID(Cubemap);
    TextureSource source;
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        if (!ReadTextureKey(assignment, cubemap, source))
        {
            TextureError(sourceName, assignment.line,
                         "'" + assignment.path + "' is not a texture key, or its value does not fit it");
            return nullptr;
        }
    }
    std::vector<PNGPixels> images;
    if (!ReadTextureImages(source, cubemap, sourceName, object.line, images))
        return nullptr;

    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(classID));
    texture->Reset();
    texture->SetName(source.name.c_str());
    const int width = images[0].width;
    const int height = images[0].height;
    if (!texture->InitTexture(width, height, source.format, source.mipMaps ? kTextureInitMipMapFlag : 0,
                              static_cast<int>(images.size())))
    {
        DeleteObjectInternal(texture);
        TextureError(sourceName, object.line,
                     "the texture cannot hold " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels of format " + std::to_string(source.format));
        return nullptr;
    }
    FillTextureImages(*texture, images);
    GLTextureSettings& settings = texture->GetSettings();
    settings.m_FilterMode = source.filter;
    settings.m_Aniso = source.aniso;
    settings.m_MipBias = source.mipBias;
    settings.m_WrapMode = source.wrap;
    texture->SetIsReadable(source.readable);
    texture->SetUsageMode(source.lightmapFormat);
    texture->SetStoredColorSpace(source.colorSpace);
    return texture;
}
