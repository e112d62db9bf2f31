#pragma once
// Three questions the texture code asks of a texture format number. The formats themselves are the
// texture code's; these only compare numbers.

// The two block-compressed formats of 8 and 16 bytes per 4x4 block that only devices decode (35, 36).
inline bool IsCompressedATCTextureFormat(int format)
{
    return format == 35 || format == 36;
}

// The device-compressed formats whose data is never sized, read or written on the CPU (38 to 40).
inline bool IsUnsizedCompressedTextureFormat(int format)
{
    return format >= 38 && format <= 40;
}

// Every compressed format: the DXT formats (10 to 12) and the device-compressed ones (30 to 36, 38 to 40).
inline bool IsAnyCompressedTextureFormat(int format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) ||
           IsUnsizedCompressedTextureFormat(format);
}
