/*
 * Holds the shared capability record and answers questions about vendor names, blend operations
 * and OpenGL extensions. The extension query fetches its string from an installed source on first
 * need, keeps the pointer and searches it for whole names; installing a source drops the kept
 * pointer.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdio>
#include <cstring>

GraphicsCaps& GetGraphicsCaps()
{
    static GraphicsCaps caps;
    return caps;
}

std::string GetPCIVendorString(int vendorID)
{
    static const struct
    {
        int id;
        const char* name;
    } kVendors[] = {
        {0, "REFERENCE"},   {0x3D3D, "3dLabs"},  {0x102B, "Matrox"},
        {0x5333, "S3"},     {0x1039, "SIS"},     {0x18CA, "XGI"},
        {0x8086, "Intel"},  {0x1002, "ATI"},     {0x10DE, "NVIDIA"},
        {0x1023, "Trident"}, {0x104A, "Imagination Technologies"}, {0x1106, "VIA/S3"},
        {0x121A, "3dfx"},   {0x1AB8, "Parallels"}, {0x1414, "Microsoft"},
        {0x15AD, "VMWare"},
    };
    for (const auto& vendor : kVendors)
    {
        if (vendor.id == vendorID)
            return vendor.name;
    }
    char unknown[64];
    // The id is printed in hexadecimal without a prefix, so 0x1234 gives "Unknown (ID=1234)".
    std::snprintf(unknown, sizeof(unknown), "Unknown (ID=%x)", unsigned(vendorID));
    return unknown;
}

bool IsBlendOpSupported(int op)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (op == kBlendOpSub || op == kBlendOpRevSub)
        return caps.hasBlendSub;
    if (op == kBlendOpMin || op == kBlendOpMax)
        return caps.hasBlendMinMax;
    return true;
}

bool FindGLExtension(const char* extensions, const char* name)
{
    // A name containing a blank is refused because it could match across two neighbouring entries.
    if (name == nullptr || name[0] == '\0' || std::strchr(name, ' ') != nullptr || extensions == nullptr)
        return false;
    const size_t length = std::strlen(name);
    // An occurrence counts only as a whole blank-separated entry, not inside a longer name.
    for (const char* found = std::strstr(extensions, name); found != nullptr;
         found = std::strstr(found + 1, name))
    {
        // In "GL_ab3 GL_ab", the first hit for "GL_ab" is followed by '3' and rejected; the search
        // resumes one byte on and finds the second.
        const bool startsEntry = found == extensions || found[-1] == ' ';
        const char after = found[length];
        if (startsEntry && (after == '\0' || after == ' '))
            return true;
    }
    return false;
}

namespace
{
GLExtensionStringSource s_ExtensionSource = nullptr;
// Only the pointer is kept, so the source's string must stay alive until another source is
// installed.
const char* s_Extensions = nullptr;
} // namespace

void SetGLExtensionStringSource(GLExtensionStringSource source)
{
    s_ExtensionSource = source;
    s_Extensions = nullptr;
}

bool QueryGLExtension(const char* name)
{
    if (s_Extensions == nullptr && s_ExtensionSource != nullptr)
        s_Extensions = s_ExtensionSource(); // a null answer is not kept: the next query asks again
    if (s_Extensions == nullptr)
        return false;
    return FindGLExtension(s_Extensions, name);
}
