#pragma once
// The driver questions both ES capability passes ask, through gGLES.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"

#include <string>

// The driver's answer, or fallback when the query writes nothing (no context, an unknown name).
inline int GetGLESInteger(GLenum name, int fallback)
{
    GLint value = fallback;
    gGLES.glGetIntegerv(name, &value);
    return value;
}

// The extension text, read once for a whole pass.
class GLESExtensionText
{
public:
    GLESExtensionText() : m_Text(reinterpret_cast<const char*>(gGLES.glGetString(GL_EXTENSIONS))) {}
    bool Has(const char* name) const { return FindGLExtension(m_Text, name); }

private:
    const char* m_Text;
};

inline bool RendererHas(const GraphicsCaps& caps, const char* word)
{
    return caps.rendererString.find(word) != std::string::npos;
}

// The frame buffer calls of one ES version: ES 1.1 reaches them through the OES extension.
struct GLESFramebufferCalls
{
    decltype(gGLES.glGenFramebuffers) genFramebuffers;
    decltype(gGLES.glBindFramebuffer) bindFramebuffer;
    decltype(gGLES.glDeleteFramebuffers) deleteFramebuffers;
    decltype(gGLES.glGenRenderbuffers) genRenderbuffers;
    decltype(gGLES.glBindRenderbuffer) bindRenderbuffer;
    decltype(gGLES.glRenderbufferStorage) renderbufferStorage;
    decltype(gGLES.glDeleteRenderbuffers) deleteRenderbuffers;
    decltype(gGLES.glFramebufferTexture2D) framebufferTexture2D;
    decltype(gGLES.glFramebufferRenderbuffer) framebufferRenderbuffer;
    decltype(gGLES.glCheckFramebufferStatus) checkFramebufferStatus;
    bool enableTexture2D; // fixed function samples only enabled units
};

// Whether an 8 x 8 colour texture of this format with a 16-bit depth buffer makes a complete frame
// buffer; every object it makes is deleted again and the bindings left at 0.
bool TestGLESRenderTextureFormat(const GLESFramebufferCalls& calls, int internalFormat, int format, int type);

// Whether the driver takes one 4 x 4 block of this compressed format as a texture's level 0; the texture
// is deleted again and the binding left at 0.
bool TestGLESCompressedTextureFormat(GLenum internalFormat, const UInt8* block, int blockBytes);

// Every texture format but the three the ES devices never take, with the DXT ones as the driver says.
void FillGLESTextureFormats(GraphicsCaps& caps, bool dxt1, bool dxt3, bool dxt5);
