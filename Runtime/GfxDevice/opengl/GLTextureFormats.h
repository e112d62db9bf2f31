#pragma once
// How each engine texture format goes up to OpenGL: internal formats (plain and sRGB), the format and
// type of the pixels handed over, and the format the data is converted to without BGRA and packed-pixel
// uploads.

struct GLTextureFormatInfo
{
    int format;
    int internalFormat;
    int srgbInternalFormat;
    unsigned uploadFormat; // 0 for compressed formats
    unsigned uploadType;
    int fallbackFormat;
};

// Null for a format OpenGL takes no data of directly.
const GLTextureFormatInfo* GetGLTextureFormatInfo(int format);
