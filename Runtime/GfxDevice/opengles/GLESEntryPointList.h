#pragma once
// Every EGL and OpenGL ES entry point the emulation loader looks up, as X(name), in table order. The
// table in GLESEntryPoints.h and both loaders are generated from this list, so its order is the order
// in which names are looked up and logged.

// clang-format off
#define GLES_ENTRY_POINT_LIST(X) \
    /* EGL (33) */ \
    X(eglGetError) X(eglGetDisplay) X(eglInitialize) X(eglTerminate) X(eglQueryString) \
    X(eglGetConfigs) X(eglChooseConfig) X(eglGetConfigAttrib) X(eglCreateWindowSurface) \
    X(eglCreatePbufferSurface) X(eglCreatePixmapSurface) X(eglDestroySurface) X(eglQuerySurface) \
    X(eglBindAPI) X(eglQueryAPI) X(eglWaitClient) X(eglReleaseThread) \
    X(eglCreatePbufferFromClientBuffer) X(eglSurfaceAttrib) X(eglBindTexImage) X(eglReleaseTexImage) \
    X(eglSwapInterval) X(eglCreateContext) X(eglDestroyContext) X(eglMakeCurrent) \
    X(eglGetCurrentContext) X(eglGetCurrentSurface) X(eglGetCurrentDisplay) X(eglQueryContext) \
    X(eglWaitGL) X(eglWaitNative) X(eglSwapBuffers) X(eglCopyBuffers) \
    /* common to ES 1.1 and ES 2.0 (58) */ \
    X(glActiveTexture) X(glBindBuffer) X(glBindTexture) X(glBlendFunc) X(glBufferData) \
    X(glBufferSubData) X(glClearColor) X(glClear) X(glClearDepthf) X(glClearStencil) X(glColorMask) \
    X(glCompressedTexImage2D) X(glCompressedTexSubImage2D) X(glCopyTexImage2D) \
    X(glCopyTexSubImage2D) X(glCullFace) X(glDeleteBuffers) X(glDeleteTextures) X(glDepthFunc) \
    X(glDepthMask) X(glDepthRangef) X(glDisable) X(glDrawArrays) X(glDrawElements) X(glEnable) \
    X(glGenBuffers) X(glGenTextures) X(glGetBooleanv) X(glGetBufferParameteriv) X(glGetError) \
    X(glGetFloatv) X(glGetIntegerv) X(glGetString) X(glGetTexParameterfv) X(glGetTexParameteriv) \
    X(glFinish) X(glFlush) X(glFrontFace) X(glHint) X(glIsBuffer) X(glIsEnabled) X(glIsTexture) \
    X(glLineWidth) X(glPixelStorei) X(glPolygonOffset) X(glReadPixels) X(glSampleCoverage) \
    X(glScissor) X(glStencilFunc) X(glStencilMask) X(glStencilOp) X(glTexImage2D) X(glTexParameterf) \
    X(glTexParameteri) X(glTexParameterfv) X(glTexParameteriv) X(glTexSubImage2D) X(glViewport) \
    /* ES 1.1 fixed function, floating point (29) */ \
    X(glAlphaFunc) X(glClipPlanef) X(glColor4f) X(glFogf) X(glFogfv) X(glFrustumf) \
    X(glGetClipPlanef) X(glGetLightfv) X(glGetMaterialfv) X(glGetTexEnvfv) X(glLightModelf) \
    X(glLightModelfv) X(glLightf) X(glLightfv) X(glLoadMatrixf) X(glMaterialf) X(glMaterialfv) \
    X(glMultMatrixf) X(glMultiTexCoord4f) X(glNormal3f) X(glOrthof) X(glPointParameterf) \
    X(glPointParameterfv) X(glPointSize) X(glRotatef) X(glScalef) X(glTexEnvf) X(glTexEnvfv) \
    X(glTranslatef) \
    /* ES 1.1 fixed point, client state and the rest of ES 1.1 (57) */ \
    X(glAlphaFuncx) X(glClearColorx) X(glClearDepthx) X(glClientActiveTexture) X(glClipPlanex) \
    X(glColor4ub) X(glColor4x) X(glColorPointer) X(glDepthRangex) X(glDisableClientState) \
    X(glEnableClientState) X(glFogx) X(glFogxv) X(glFrustumx) X(glGetClipPlanex) X(glGetFixedv) \
    X(glGetLightxv) X(glGetMaterialxv) X(glGetPointerv) X(glGetTexEnviv) X(glGetTexEnvxv) \
    X(glGetTexParameterxv) X(glLightModelx) X(glLightModelxv) X(glLightx) X(glLightxv) \
    X(glLineWidthx) X(glLoadIdentity) X(glLoadMatrixx) X(glLogicOp) X(glMaterialx) X(glMaterialxv) \
    X(glMatrixMode) X(glMultMatrixx) X(glMultiTexCoord4x) X(glNormal3x) X(glNormalPointer) \
    X(glOrthox) X(glPointParameterx) X(glPointParameterxv) X(glPointSizex) X(glPolygonOffsetx) \
    X(glPopMatrix) X(glPushMatrix) X(glRotatex) X(glSampleCoveragex) X(glScalex) X(glShadeModel) \
    X(glTexCoordPointer) X(glTexEnvi) X(glTexEnvx) X(glTexEnviv) X(glTexEnvxv) X(glTexParameterx) \
    X(glTexParameterxv) X(glTranslatex) X(glVertexPointer) \
    /* ES 2.0 only (84) */ \
    X(glAttachShader) X(glBindAttribLocation) X(glBindFramebuffer) X(glBindRenderbuffer) \
    X(glBlendColor) X(glBlendEquation) X(glBlendEquationSeparate) X(glBlendFuncSeparate) \
    X(glCheckFramebufferStatus) X(glCompileShader) X(glCreateProgram) X(glCreateShader) \
    X(glDeleteFramebuffers) X(glDeleteProgram) X(glDeleteRenderbuffers) X(glDeleteShader) \
    X(glDetachShader) X(glDisableVertexAttribArray) X(glEnableVertexAttribArray) \
    X(glFramebufferRenderbuffer) X(glFramebufferTexture2D) X(glGenerateMipmap) X(glGenFramebuffers) \
    X(glGenRenderbuffers) X(glGetActiveAttrib) X(glGetActiveUniform) X(glGetAttachedShaders) \
    X(glGetAttribLocation) X(glGetFramebufferAttachmentParameteriv) X(glGetProgramiv) \
    X(glGetProgramInfoLog) X(glGetRenderbufferParameteriv) X(glGetShaderiv) X(glGetShaderInfoLog) \
    X(glGetShaderPrecisionFormat) X(glGetShaderSource) X(glGetUniformfv) X(glGetUniformiv) \
    X(glGetUniformLocation) X(glGetVertexAttribfv) X(glGetVertexAttribiv) \
    X(glGetVertexAttribPointerv) X(glIsFramebuffer) X(glIsProgram) X(glIsRenderbuffer) X(glIsShader) \
    X(glLinkProgram) X(glReleaseShaderCompiler) X(glRenderbufferStorage) X(glShaderBinary) \
    X(glShaderSource) X(glStencilFuncSeparate) X(glStencilMaskSeparate) X(glStencilOpSeparate) \
    X(glUniform1f) X(glUniform1fv) X(glUniform1i) X(glUniform1iv) X(glUniform2f) X(glUniform2fv) \
    X(glUniform2i) X(glUniform2iv) X(glUniform3f) X(glUniform3fv) X(glUniform3i) X(glUniform3iv) \
    X(glUniform4f) X(glUniform4fv) X(glUniform4i) X(glUniform4iv) X(glUniformMatrix2fv) \
    X(glUniformMatrix3fv) X(glUniformMatrix4fv) X(glUseProgram) X(glValidateProgram) \
    X(glVertexAttrib1f) X(glVertexAttrib1fv) X(glVertexAttrib2f) X(glVertexAttrib2fv) \
    X(glVertexAttrib3f) X(glVertexAttrib3fv) X(glVertexAttrib4f) X(glVertexAttrib4fv) \
    X(glVertexAttribPointer) \
    GLES_EXTENSION_ENTRY_POINT_LIST(X)

// The extension names, last in table order. Glvnd's libraries export none of them: the loader asks EGL
// for those the ES library does not export.
#define GLES_EXTENSION_ENTRY_POINT_LIST(X) \
    /* framebuffer objects for ES 1.1 (15) */ \
    X(glIsRenderbufferOES) X(glBindRenderbufferOES) X(glDeleteRenderbuffersOES) \
    X(glGenRenderbuffersOES) X(glRenderbufferStorageOES) X(glGetRenderbufferParameterivOES) \
    X(glIsFramebufferOES) X(glBindFramebufferOES) X(glDeleteFramebuffersOES) X(glGenFramebuffersOES) \
    X(glCheckFramebufferStatusOES) X(glFramebufferRenderbufferOES) X(glFramebufferTexture2DOES) \
    X(glGetFramebufferAttachmentParameterivOES) X(glGenerateMipmapOES) \
    /* buffer mapping (3) */ \
    X(glMapBufferOES) X(glUnmapBufferOES) X(glGetBufferPointervOES)
// clang-format on

constexpr int kGLESEntryPointCount = 279;
