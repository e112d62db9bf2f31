#pragma once
// Every OpenGL entry point the device calls, as X(return type, name without the "gl" prefix,
// (parameters), (argument names)). The table in GLFunctions.h is generated from this list, and so is
// the tests' call recorder: adding a call here is all it takes for both to know it.

#define GL_FUNCTION_LIST(X)                                                                              \
    /* queries */                                                                                         \
    X(const GLubyte*, GetString, (GLenum name), (name))                                                  \
    X(void, GetIntegerv, (GLenum pname, GLint * data), (pname, data))                                    \
    X(void, GetFloatv, (GLenum pname, GLfloat * data), (pname, data))                                    \
    X(GLenum, GetError, (), ())                                                                          \
    X(GLboolean, IsEnabled, (GLenum cap), (cap))                                                         \
    X(GLboolean, IsTexture, (GLuint name), (name))                                                       \
    X(void, Finish, (), ())                                                                              \
    X(void, Flush, (), ())                                                                               \
    X(void, Hint, (GLenum target, GLenum mode), (target, mode))                                          \
    /* switches, clears, viewport */                                                                      \
    X(void, Enable, (GLenum cap), (cap))                                                                 \
    X(void, Disable, (GLenum cap), (cap))                                                                \
    X(void, Clear, (GLbitfield mask), (mask))                                                            \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                      \
    X(void, ClearDepth, (GLdouble depth), (depth))                                                       \
    X(void, ClearStencil, (GLint s), (s))                                                                \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                            \
    X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                             \
    /* blending, depth, stencil, rasterisation */                                                         \
    X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))               \
    X(void, BlendFunc, (GLenum src, GLenum dst), (src, dst))                                             \
    X(void, BlendFuncSeparate, (GLenum srcRGB, GLenum dstRGB, GLenum srcA, GLenum dstA),                 \
      (srcRGB, dstRGB, srcA, dstA))                                                                      \
    X(void, BlendEquation, (GLenum mode), (mode))                                                        \
    X(void, BlendEquationSeparate, (GLenum modeRGB, GLenum modeA), (modeRGB, modeA))                     \
    X(void, AlphaFunc, (GLenum func, GLfloat ref), (func, ref))                                          \
    X(void, DepthFunc, (GLenum func), (func))                                                            \
    X(void, DepthMask, (GLboolean flag), (flag))                                                         \
    X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))                       \
    X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))                  \
    X(void, StencilFuncSeparate, (GLenum face, GLenum func, GLint ref, GLuint mask),                     \
      (face, func, ref, mask))                                                                           \
    X(void, StencilOpSeparate, (GLenum face, GLenum fail, GLenum zfail, GLenum zpass),                   \
      (face, fail, zfail, zpass))                                                                        \
    X(void, StencilMask, (GLuint mask), (mask))                                                          \
    X(void, CullFace, (GLenum mode), (mode))                                                             \
    X(void, FrontFace, (GLenum mode), (mode))                                                            \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                             \
    X(void, PolygonMode, (GLenum face, GLenum mode), (face, mode))                                       \
    /* matrices, lighting, material, fog */                                                               \
    X(void, MatrixMode, (GLenum mode), (mode))                                                           \
    X(void, LoadMatrixf, (const GLfloat* m), (m))                                                        \
    X(void, MultMatrixf, (const GLfloat* m), (m))                                                        \
    X(void, LoadIdentity, (), ())                                                                        \
    X(void, LightModelf, (GLenum pname, GLfloat param), (pname, param))                                  \
    X(void, LightModeli, (GLenum pname, GLint param), (pname, param))                                    \
    X(void, LightModelfv, (GLenum pname, const GLfloat* params), (pname, params))                        \
    X(void, Lightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param))                  \
    X(void, Lightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params))        \
    X(void, Materialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))                 \
    X(void, Materialfv, (GLenum face, GLenum pname, const GLfloat* params), (face, pname, params))       \
    X(void, ColorMaterial, (GLenum face, GLenum mode), (face, mode))                                     \
    X(void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                         \
    X(void, Color4fv, (const GLfloat* v), (v))                                                           \
    X(void, Fogi, (GLenum pname, GLint param), (pname, param))                                           \
    X(void, Fogf, (GLenum pname, GLfloat param), (pname, param))                                         \
    X(void, Fogfv, (GLenum pname, const GLfloat* params), (pname, params))                               \
    X(void, TexGenfv, (GLenum coord, GLenum pname, const GLfloat* params), (coord, pname, params))       \
    X(void, TexGeni, (GLenum coord, GLenum pname, GLint param), (coord, pname, param))                   \
    X(void, TexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))                 \
    X(void, TexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))               \
    X(void, TexEnvfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params))     \
    /* immediate mode */                                                                                  \
    X(void, Begin, (GLenum mode), (mode))                                                                \
    X(void, End, (), ())                                                                                 \
    X(void, Vertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                      \
    X(void, Normal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                      \
    X(void, TexCoord3f, (GLfloat s, GLfloat t, GLfloat r), (s, t, r))                                    \
    X(void, MultiTexCoord3f, (GLenum unit, GLfloat s, GLfloat t, GLfloat r), (unit, s, t, r))            \
    /* textures */                                                                                        \
    X(void, ActiveTexture, (GLenum unit), (unit))                                                        \
    X(void, ClientActiveTexture, (GLenum unit), (unit))                                                  \
    X(void, GenTextures, (GLsizei n, GLuint * names), (n, names))                                        \
    X(void, DeleteTextures, (GLsizei n, const GLuint* names), (n, names))                                \
    X(void, BindTexture, (GLenum target, GLuint name), (target, name))                                   \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))           \
    X(void, TexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))         \
    X(void, TexImage2D,                                                                                  \
      (GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,             \
       GLenum format, GLenum type, const void* pixels),                                                  \
      (target, level, internalFormat, w, h, border, format, type, pixels))                               \
    X(void, TexSubImage2D,                                                                               \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,   \
       const void* pixels),                                                                              \
      (target, level, x, y, w, h, format, type, pixels))                                                 \
    X(void, CompressedTexImage2D,                                                                        \
      (GLenum target, GLint level, GLenum internalFormat, GLsizei w, GLsizei h, GLint border,            \
       GLsizei size, const void* data),                                                                  \
      (target, level, internalFormat, w, h, border, size, data))                                         \
    X(void, CompressedTexSubImage2D,                                                                     \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLsizei size,  \
       const void* data),                                                                                \
      (target, level, x, y, w, h, format, size, data))                                                   \
    X(void, TexImage3D,                                                                                  \
      (GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLsizei d, GLint border,  \
       GLenum format, GLenum type, const void* pixels),                                                  \
      (target, level, internalFormat, w, h, d, border, format, type, pixels))                            \
    X(void, PixelStorei, (GLenum pname, GLint param), (pname, param))                                    \
    X(void, ReadPixels,                                                                                  \
      (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels),                \
      (x, y, w, h, format, type, pixels))                                                                \
    X(void, GetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void* pixels),         \
      (target, level, format, type, pixels))                                                             \
    /* buffers and arrays */                                                                              \
    X(void, GenBuffers, (GLsizei n, GLuint * names), (n, names))                                         \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* names), (n, names))                                 \
    X(void, BindBuffer, (GLenum target, GLuint name), (target, name))                                    \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                \
      (target, size, data, usage))                                                                       \
    X(void*, MapBuffer, (GLenum target, GLenum access), (target, access))                                \
    X(void*, MapBufferRange, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access),     \
      (target, offset, length, access))                                                                  \
    X(GLboolean, UnmapBuffer, (GLenum target), (target))                                                 \
    X(void, EnableClientState, (GLenum array), (array))                                                  \
    X(void, DisableClientState, (GLenum array), (array))                                                 \
    X(void, EnableVertexAttribArray, (GLuint index), (index))                                            \
    X(void, DisableVertexAttribArray, (GLuint index), (index))                                           \
    X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void* p),                     \
      (size, type, stride, p))                                                                           \
    X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void* p),                      \
      (size, type, stride, p))                                                                           \
    X(void, NormalPointer, (GLenum type, GLsizei stride, const void* p), (type, stride, p))              \
    X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* p),                   \
      (size, type, stride, p))                                                                           \
    X(void, VertexAttribPointer,                                                                         \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* p),      \
      (index, size, type, normalized, stride, p))                                                        \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),                \
      (mode, count, type, indices))                                                                      \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                 \
    /* frame buffer objects */                                                                            \
    X(void, GenFramebuffers, (GLsizei n, GLuint * names), (n, names))                                    \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* names), (n, names))                            \
    X(void, BindFramebuffer, (GLenum target, GLuint name), (target, name))                               \
    X(void, FramebufferTexture2D,                                                                        \
      (GLenum target, GLenum attachment, GLenum texTarget, GLuint texture, GLint level),                 \
      (target, attachment, texTarget, texture, level))                                                   \
    X(void, FramebufferRenderbuffer,                                                                     \
      (GLenum target, GLenum attachment, GLenum rbTarget, GLuint renderbuffer),                          \
      (target, attachment, rbTarget, renderbuffer))                                                      \
    X(GLenum, CheckFramebufferStatus, (GLenum target), (target))                                         \
    X(void, GenRenderbuffers, (GLsizei n, GLuint * names), (n, names))                                   \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* names), (n, names))                           \
    X(void, BindRenderbuffer, (GLenum target, GLuint name), (target, name))                              \
    X(void, RenderbufferStorage, (GLenum target, GLenum format, GLsizei w, GLsizei h),                   \
      (target, format, w, h))                                                                            \
    X(void, DrawBuffers, (GLsizei n, const GLenum* buffers), (n, buffers))                               \
    X(void, GenerateMipmap, (GLenum target), (target))                                                   \
    X(void, CopyTexSubImage2D,                                                                           \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei w, GLsizei h), \
      (target, level, xoffset, yoffset, x, y, w, h))                                                     \
    X(void, BlitFramebuffer,                                                                             \
      (GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,           \
       GLbitfield mask, GLenum filter),                                                                  \
      (sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter))                                            \
    X(void, DrawBuffer, (GLenum buffer), (buffer))                                                       \
    X(void, ReadBuffer, (GLenum buffer), (buffer))                                                       \
    /* programs */                                                                                        \
    X(void, UseProgram, (GLuint program), (program))                                                     \
    X(GLuint, CreateShader, (GLenum type), (type))                                                       \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* text, const GLint* length), \
      (shader, count, text, length))                                                                     \
    X(void, CompileShader, (GLuint shader), (shader))                                                    \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint * params), (shader, pname, params))         \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei * length, GLchar * log),             \
      (shader, size, length, log))                                                                       \
    X(void, DeleteShader, (GLuint shader), (shader))                                                     \
    X(GLuint, CreateProgram, (), ())                                                                     \
    X(void, AttachShader, (GLuint program, GLuint shader), (program, shader))                            \
    X(void, LinkProgram, (GLuint program), (program))                                                    \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint * params), (program, pname, params))      \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei size, GLsizei * length, GLchar * log),           \
      (program, size, length, log))                                                                      \
    X(void, DeleteProgram, (GLuint program), (program))                                                  \
    X(void, GetActiveUniform,                                                                            \
      (GLuint program, GLuint index, GLsizei size, GLsizei * length, GLint * count, GLenum * type,       \
       GLchar * name),                                                                                   \
      (program, index, size, length, count, type, name))                                                 \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name), (program, name))                  \
    X(void, Uniform1fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value)) \
    X(void, Uniform2fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value)) \
    X(void, Uniform3fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value)) \
    X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value)) \
    X(void, Uniform1i, (GLint location, GLint value), (location, value))                                 \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value), \
      (location, count, transpose, value))                                                               \
    X(void, GetActiveAttrib,                                                                             \
      (GLuint program, GLuint index, GLsizei size, GLsizei * length, GLint * count, GLenum * type,       \
       GLchar * name),                                                                                   \
      (program, index, size, length, count, type, name))                                                 \
    X(GLint, GetAttribLocation, (GLuint program, const GLchar* name), (program, name))                   \
    X(void, GetProgramivARB, (GLenum target, GLenum pname, GLint * params), (target, pname, params))     \
    X(void, BindProgramARB, (GLenum target, GLuint program), (target, program))                          \
    X(void, GenProgramsARB, (GLsizei n, GLuint * programs), (n, programs))                               \
    X(void, DeleteProgramsARB, (GLsizei n, const GLuint* programs), (n, programs))                       \
    X(void, ProgramStringARB, (GLenum target, GLenum format, GLsizei length, const void* text),          \
      (target, format, length, text))                                                                    \
    X(void, ProgramLocalParameter4fARB, (GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z,   \
                                         GLfloat w),                                                     \
      (target, index, x, y, z, w))
