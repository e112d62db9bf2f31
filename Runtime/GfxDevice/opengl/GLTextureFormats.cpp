/*
 * Maps an engine texture format number to the OpenGL enumerants its upload needs, through a
 * constant table and a linear search that hands out pointers into it.
 */
#include "Runtime/GfxDevice/opengl/GLTextureFormats.h"

#include "Runtime/GfxDevice/opengl/GLFunctions.h"

namespace
{
// Where the last column repeats the entry's own number the data stays as it is; format 5, for
// example, names 4 and so becomes plain RGBA bytes. Compressed entries carry 0 as upload format
// and type.
const GLTextureFormatInfo kGLTextureFormats[] = {
    {1, GL_ALPHA, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 1},
    {2, GL_RGBA, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 4},
    {3, GL_RGB, GL_SRGB8_EXT, GL_RGB, GL_UNSIGNED_BYTE, 3},
    {4, GL_RGBA, GL_SRGB8_ALPHA8_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {5, GL_RGBA, GL_SRGB8_ALPHA8_EXT, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, 4},
    {7, GL_RGB, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4},
    {8, GL_RGB, GL_SRGB8_EXT, GL_BGR, GL_UNSIGNED_BYTE, 3},
    {9, GL_ALPHA16, GL_ALPHA16, GL_ALPHA, GL_UNSIGNED_SHORT, 9},
    {10, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0, 10},
    {11, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, 11},
    {12, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, 12},
    {13, GL_RGBA, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4},
    {37, GL_RGBA, GL_SRGB8_ALPHA8_EXT, GL_BGRA, GL_UNSIGNED_BYTE, 4},
};
} // namespace

const GLTextureFormatInfo* GetGLTextureFormatInfo(int format)
{
    for (const GLTextureFormatInfo& info : kGLTextureFormats)
        if (info.format == format)
            return &info;
    // Callers must test for null before reading any field.
    return nullptr;
}
