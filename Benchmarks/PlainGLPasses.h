#pragma once
// Plain OpenGL, made straight through the device's entry-point table with none of the engine's
// rendering machinery: the baselines engine passes are measured against. A program from source, an
// off-screen target of a depth texture (and a colour texture when asked), and a mesh's positions and
// triangles in buffers. Callers invalidate the device's state cache around their use.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"

#include <utility>
#include <vector>

// The linked program, or 0 when a stage does not compile or the program does not link.
inline GLuint CreatePlainGLProgram(const char* vertexSource, const char* fragmentSource)
{
    GLuint program = gGL.CreateProgram();
    for (const auto& [type, source] : {std::pair{GLenum(GL_VERTEX_SHADER), vertexSource},
                                       std::pair{GLenum(GL_FRAGMENT_SHADER), fragmentSource}})
    {
        const GLuint shader = gGL.CreateShader(type);
        gGL.ShaderSource(shader, 1, &source, nullptr);
        gGL.CompileShader(shader);
        GLint compiled = GL_FALSE;
        gGL.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        gGL.AttachShader(program, shader);
        gGL.DeleteShader(shader);
        if (compiled != GL_TRUE)
        {
            gGL.DeleteProgram(program);
            return 0;
        }
    }
    gGL.LinkProgram(program);
    GLint linked = GL_FALSE;
    gGL.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        gGL.DeleteProgram(program);
        return 0;
    }
    return program;
}

struct PlainGLTarget
{
    GLuint framebuffer = 0;
    GLuint depth = 0;
    GLuint color = 0;
};

// A framebuffer of a 24-bit depth texture of the size, and an RGBA8 colour texture withColor; false when
// it is incomplete.
inline bool CreatePlainGLTarget(int width, int height, bool withColor, PlainGLTarget& out)
{
    auto makeTexture = [&](GLint format, GLenum layout, GLenum type)
    {
        GLuint texture = 0;
        gGL.GenTextures(1, &texture);
        gGL.BindTexture(GL_TEXTURE_2D, texture);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gGL.TexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, layout, type, nullptr);
        return texture;
    };
    out.depth = makeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    gGL.GenFramebuffers(1, &out.framebuffer);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, out.depth, 0);
    if (withColor)
    {
        out.color = makeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out.color, 0);
    }
    else
    {
        gGL.DrawBuffer(GL_NONE);
        gGL.ReadBuffer(GL_NONE);
    }
    const bool complete = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gGL.BindTexture(GL_TEXTURE_2D, 0);
    return complete;
}

inline void DeletePlainGLTarget(PlainGLTarget& target)
{
    gGL.DeleteFramebuffers(1, &target.framebuffer);
    gGL.DeleteTextures(1, &target.depth);
    if (target.color != 0)
        gGL.DeleteTextures(1, &target.color);
    target = PlainGLTarget();
}

// A mesh's positions (three floats each) and its triangles (32-bit indices) in two buffers.
struct PlainGLMesh
{
    GLuint buffers[2] = {};
    GLsizei indexCount = 0;
};

inline PlainGLMesh CreatePlainGLMesh(const Mesh& mesh)
{
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.CopyVertices(positions.data());
    std::vector<UInt32> triangles;
    mesh.GetTriangles(triangles);
    PlainGLMesh out;
    out.indexCount = GLsizei(triangles.size());
    gGL.GenBuffers(2, out.buffers);
    gGL.BindBuffer(GL_ARRAY_BUFFER, out.buffers[0]);
    gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(Vector3f)), positions.data(),
                   GL_STATIC_DRAW);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.buffers[1]);
    gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(triangles.size() * sizeof(UInt32)), triangles.data(),
                   GL_STATIC_DRAW);
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return out;
}

// Binds the mesh's buffers with its positions as the attribute at location (the only array on).
inline void BindPlainGLMesh(const PlainGLMesh& mesh, GLuint location)
{
    gGL.BindBuffer(GL_ARRAY_BUFFER, mesh.buffers[0]);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.buffers[1]);
    gGL.VertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3f), nullptr);
}

inline void DeletePlainGLMesh(PlainGLMesh& mesh)
{
    gGL.DeleteBuffers(2, mesh.buffers);
    mesh = PlainGLMesh();
}

// Opaque, both faces, no scissor or stencil, all channels written; depth tested (less or equal) and
// written withDepthTest, else neither.
inline void SetPlainGLDrawState(bool withDepthTest)
{
    for (GLenum cap : {GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST})
        gGL.Disable(cap);
    gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gGL.DepthMask(GL_TRUE);
    gGL.DepthFunc(GL_LEQUAL);
    if (withDepthTest)
        gGL.Enable(GL_DEPTH_TEST);
    else
        gGL.Disable(GL_DEPTH_TEST);
}

// Turns off every vertex array the device may have left on, so only the baseline's own are read.
inline void DisablePlainGLVertexArrays()
{
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
        gGL.DisableClientState(array);
    GLint attributes = 0;
    gGL.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (GLint i = 0; i < attributes; ++i)
        gGL.DisableVertexAttribArray(GLuint(i));
}
