/*
 * Holds the capability steps common to the OpenGL ES devices: reading and logging the driver's
 * texts, filling the texture format table, and probing the driver with small throwaway objects.
 * Each probe creates an object, asks GL whether it was accepted and deletes it again. A context
 * must be current throughout. The probes leave the bindings they used at 0 rather than restoring
 * earlier ones, so they belong before rendering state is set up.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESCapsQueries.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cctype>
#include <string>

namespace
{
const float kGLESVideoMemoryMB = 256.0f; // ES drivers tell no memory size

// glGetString returns null on failure, and a std::string must not be built from null.
std::string GLESString(GLenum name)
{
    const GLubyte* text = gGLES.glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "<unknown>";
}

// The driver's own text after an ES version of the form "OpenGL ES<profile> <number> <driver text>",
// e.g. "Mesa 22.3.6" after "OpenGL ES-CM 1.1 "; "n/a" for a version of any other form.
std::string DriverLibraryText(const std::string& version)
{
    // For "OpenGL ES-CM 1.1 Mesa 22.3.6" the spaces found are at 6, 12 and 16, and the text from
    // 17 on is returned. Testing api against 6 before the "ES" comparison also guarantees that its
    // start lies within the string.
    const size_t api = version.find(' ');
    if (version.compare(0, 6, "OpenGL") != 0 || api != 6 || version.compare(api + 1, 2, "ES") != 0)
        return "n/a";
    const size_t number = version.find(' ', api + 1);
    // The size test comes before the indexing, and the cast is needed because isdigit is undefined
    // for negative char values.
    if (number == std::string::npos || number + 1 >= version.size() ||
        !std::isdigit((unsigned char)version[number + 1]))
        return "n/a";
    const size_t rest = version.find(' ', number + 1);
    // A version that ends after its number, such as "OpenGL ES 2.0", has no driver text.
    return rest == std::string::npos ? "n/a" : version.substr(rest + 1);
}
} // namespace

void ReadGLESDriverStrings(GraphicsCaps& caps)
{
    // GL ES offers no numeric vendor or device id to query, so both stay 0.
    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.rendererString = GLESString(GL_RENDERER);
    caps.vendorString = GLESString(GL_VENDOR);
    caps.driverVersionString = GLESString(GL_VERSION);
    caps.driverLibraryString = DriverLibraryText(caps.driverVersionString);
    caps.fixedVersionString = caps.driverVersionString;
    ConsolePrintf("Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("Vendor:   %s\n", caps.vendorString.c_str());
    ConsolePrintf("Version:  %s\n", caps.driverVersionString.c_str());
    const GLubyte* extensions = gGLES.glGetString(GL_EXTENSIONS);
    if (extensions != nullptr)
        ConsolePrintf("%s\n", reinterpret_cast<const char*>(extensions));
    else
        ConsolePrintf("glGetString(GL_EXTENSIONS) - failure\n");
    caps.videoMemoryMB = kGLESVideoMemoryMB;
}

// Everything starts as supported and the exceptions are cleared afterwards, so the order matters.
// True does not alone mean a direct upload: ARGB 4444 stays true here, yet
// ChooseGLES20UploadFormat converts it because its row has no GL format.
void FillGLESTextureFormats(GraphicsCaps& caps, bool dxt1, bool dxt3, bool dxt5)
{
    for (bool& supported : caps.supportsTextureFormat)
        supported = true;
    caps.supportsTextureFormat[kTexFormatARGB32] = false;
    caps.supportsTextureFormat[kTexFormatRGB24Alt] = false;
    caps.supportsTextureFormat[kTexFormatLum16] = false;
    caps.supportsTextureFormat[kTexFormatDXT1] = dxt1;
    caps.supportsTextureFormat[kTexFormatDXT3] = dxt3;
    caps.supportsTextureFormat[kTexFormatDXT5] = dxt5;
}

bool TestGLESCompressedTextureFormat(GLenum internalFormat, const UInt8* block, int blockBytes)
{
    // Errors stay recorded until read, so older ones are drained first; otherwise one would be
    // blamed on the upload below.
    while (gGLES.glGetError() != GL_NO_ERROR)
    {
    }
    GLuint texture = 0;
    gGLES.glGenTextures(1, &texture);
    gGLES.glBindTexture(GL_TEXTURE_2D, texture);
    // A 4 by 4 image is exactly one block, so blockBytes must be the format's block size: 8 for
    // DXT1, 16 for DXT3 and DXT5.
    gGLES.glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, 4, 4, 0, blockBytes, block);
    const bool taken = gGLES.glGetError() == GL_NO_ERROR;
    gGLES.glBindTexture(GL_TEXTURE_2D, 0);
    gGLES.glDeleteTextures(1, &texture);
    return taken;
}

// The calls come in as a table so that one body serves both the core functions and the OES
// extension's.
bool TestGLESRenderTextureFormat(const GLESFramebufferCalls& calls, int internalFormat, int format, int type)
{
    // The OES extension's names carry the same values as ES 2.0's.
    GLuint framebuffer = 0, depth = 0, texture = 0;
    calls.genFramebuffers(1, &framebuffer);
    calls.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
    calls.genRenderbuffers(1, &depth);
    calls.bindRenderbuffer(GL_RENDERBUFFER_OES, depth);
    // The depth buffer has the same 8 by 8 size as the texture, since ES 2.0 calls a frame buffer
    // with attachments of unequal size incomplete.
    calls.renderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
    gGLES.glGenTextures(1, &texture);

    // Texturing is a switchable state in ES 1.1 only; in ES 2.0 this glEnable would raise an
    // error.
    if (calls.enableTexture2D)
        gGLES.glEnable(GL_TEXTURE_2D);
    gGLES.glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mip levels, and this texture has just one.
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGLES.glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, 8, 8, 0, GLenum(format), GLenum(type), nullptr);
    calls.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
    calls.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depth);
    // Read while both attachments are still in place; the teardown below would change the answer.
    const bool complete = calls.checkFramebufferStatus(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    gGLES.glBindTexture(GL_TEXTURE_2D, 0);

    // Attachments are removed and the bindings reset before the objects are deleted. Frame buffer
    // 0 is bound afterwards, so a caller drawing into another one must bind it again.
    calls.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
    calls.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
    calls.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    calls.bindRenderbuffer(GL_RENDERBUFFER_OES, 0);
    calls.deleteFramebuffers(1, &framebuffer);
    calls.deleteRenderbuffers(1, &depth);
    gGLES.glDeleteTextures(1, &texture);
    return complete;
}
