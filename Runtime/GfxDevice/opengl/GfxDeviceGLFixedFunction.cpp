// [Fixed function] of GfxDeviceGL: matrices, normal scaling and front face, lighting, material,
// colour, lights and fog.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cstring>

namespace
{
// Indexed by fog mode. SetFog sends disabled and out-of-range modes to DisableFog before it reads
// this table.
const GLenum kGLFogModes[kFogModeCount] = {0, GL_LINEAR, GL_EXP, GL_EXP2};
// Indexed by the colour material mode: 0 is off, 1 lets the vertex colour drive emission, 2
// ambient and diffuse. SetFFLighting checks the range before indexing.
const GLenum kGLColorMaterialModes[3] = {0, GL_EMISSION, GL_AMBIENT_AND_DIFFUSE};

// Compares bits, not numbers: 0.0 and -0.0 count as different, which costs at most a redundant
// call.
bool SameColorGL(const float a[4], const float b[4])
{
    return std::memcmp(a, b, sizeof(float) * 4) == 0;
}

void CopyMatrixGL(float* dest, const float* src)
{
    std::memcpy(dest, src, sizeof(float) * 16);
}

// Views 16 floats as a matrix without copying, so the reference sees later changes to the array
// and must not outlive it.
const Matrix4x4f& AsMatrixGL(const float* m)
{
    return *reinterpret_cast<const Matrix4x4f*>(m);
}
} // namespace

// ===================================================================================================
// Matrices

void GfxDeviceGL::SetProjectionMatrix(const float matrix[16])
{
    // The combined view-projection matrix is not rebuilt here. SetViewMatrix makes it from the
    // projection stored at that time, so a new projection has to be set before the view.
    CopyMatrixGL(m_ProjectionMatrix, matrix);
    // OpenGL takes the projection as it is; shaders read the same one.
    CopyMatrixGL(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), matrix);
    gGL.MatrixMode(GL_PROJECTION);
    gGL.LoadMatrixf(matrix);
    // The view and world setters load matrices without choosing a mode, so modelview must be
    // current again when this returns.
    gGL.MatrixMode(GL_MODELVIEW);
}

// Loads the view alone into modelview, which amounts to an identity world matrix, and
// m_WorldMatrix is reset to match.
void GfxDeviceGL::SetViewMatrix(const float matrix[16])
{
    gGL.LoadMatrixf(matrix);
    float* view = m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
    CopyMatrixGL(view, matrix);
    Matrix4x4f viewProj;
    // Projection times view: a world position is multiplied by the view first, then by the
    // projection.
    MultiplyMatrices4x4(AsMatrixGL(m_ProjectionMatrix), AsMatrixGL(view), viewProj);
    CopyMatrixGL(m_BuiltinParamValues.GetMatrixParam(kShaderMatViewProj), viewProj.m_Data);
    CopyMatrixGL(m_WorldMatrix, Matrix4x4f::identity.m_Data);
}

void GfxDeviceGL::SetWorldMatrix(const float matrix[16])
{
    CopyMatrixGL(m_WorldMatrix, matrix);
    // OpenGL keeps one modelview matrix, so the view is loaded afresh before the world is
    // multiplied in. Without that, the matrices of successive objects would pile up.
    gGL.LoadMatrixf(m_BuiltinParamValues.GetMatrixParam(kShaderMatView));
    gGL.MultMatrixf(matrix);
}

void GfxDeviceGL::GetWorldViewMatrix(float outMatrix[16]) const
{
    // The device stores world and view apart, so their product is read back from OpenGL. It is
    // right only while modelview holds what the setters here loaded.
    gGL.GetFloatv(GL_MODELVIEW_MATRIX, outMatrix);
}

const float* GfxDeviceGL::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

const float* GfxDeviceGL::GetDeviceProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

// Normalization 0 leaves normals alone, 1 asks for the cheaper rescaling and other values ask for
// full normalizing. Rescaling applies one factor taken from the modelview matrix, so it suits
// uniform scale only: a scale of 2 shrinks unit normals to 0.5 and rescaling brings them back to
// 1. Without driver support, 1 ends in the last branch, which gives the same result for unit
// normals.
void GfxDeviceGL::SetNormalizationAndBackface(int normalization, bool flipBackface)
{
    if (normalization != m_Cache.normalization)
    {
        const bool rescale = GetGraphicsCaps().gl.hasRescaleNormal;
        if (normalization == 0)
        {
            gGL.Disable(GL_NORMALIZE);
            if (rescale)
                gGL.Disable(GL_RESCALE_NORMAL);
        }
        else if (normalization == 1 && rescale)
        {
            gGL.Enable(GL_RESCALE_NORMAL);
            gGL.Disable(GL_NORMALIZE);
        }
        else
        {
            gGL.Enable(GL_NORMALIZE);
            if (rescale)
                gGL.Disable(GL_RESCALE_NORMAL);
        }
        m_Cache.normalization = normalization;
    }
    // A mirrored transform reverses the winding of triangles, so the front face has to be sent
    // again when this flag changes.
    if (flipBackface != m_OddNegativeScale)
    {
        m_OddNegativeScale = flipBackface;
        ApplyFrontFace();
    }
}

// ===================================================================================================
// Lighting and material

void GfxDeviceGL::SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode)
{
    if (int(on) != m_Cache.lighting)
    {
        if (on)
            gGL.Enable(GL_LIGHTING);
        else
            gGL.Disable(GL_LIGHTING);
        m_Cache.lighting = on;
    }
    // With separate specular the highlight is added after texturing, so the texture does not
    // darken or tint it. The light model and the colour sum switch together under one cached
    // value.
    if (GetGraphicsCaps().gl.hasSeparateSpecular && int(separateSpecular) != m_Cache.separateSpecular)
    {
        gGL.LightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, separateSpecular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        if (separateSpecular)
            gGL.Enable(GL_COLOR_SUM);
        else
            gGL.Disable(GL_COLOR_SUM);
        m_Cache.separateSpecular = separateSpecular;
    }
    if (colorMaterialMode != m_Cache.colorMaterial && colorMaterialMode >= 0 && colorMaterialMode <= 2)
    {
        if (colorMaterialMode != 0)
        {
            // The tracked parameter is chosen before tracking is enabled, because enabling copies
            // the current colour into it at once. In the opposite order the previously selected
            // material colour would be overwritten.
            gGL.ColorMaterial(GL_FRONT_AND_BACK, kGLColorMaterialModes[colorMaterialMode]);
            gGL.Enable(GL_COLOR_MATERIAL);
        }
        else
        {
            gGL.Disable(GL_COLOR_MATERIAL);
            // The vertex colour overwrote the tracked material colours.
            for (int i = 0; i < 4; ++i)
                m_Cache.matAmbient[i] = m_Cache.matDiffuse[i] = m_Cache.matSpecular[i] =
                    m_Cache.matEmission[i] = -1.0f;
        }
        m_Cache.colorMaterial = colorMaterialMode;
    }
}

void GfxDeviceGL::SendMaterialColor(unsigned pname, const float color[4], float cached[4])
{
    // All four components must match, so setting just the first cached one to -1 is enough to
    // force the next send. SetMaterial relies on this.
    if (SameColorGL(color, cached))
        return;
    gGL.Materialfv(GL_FRONT, pname, color);
    std::memcpy(cached, color, sizeof(float) * 4);
}

void GfxDeviceGL::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                              const float emissive[4], float shininess)
{
    SendMaterialColor(GL_AMBIENT, ambient, m_Cache.matAmbient);
    SendMaterialColor(GL_DIFFUSE, diffuse, m_Cache.matDiffuse);
    SendMaterialColor(GL_SPECULAR, specular, m_Cache.matSpecular);
    SendMaterialColor(GL_EMISSION, emissive, m_Cache.matEmission);
    if (shininess != m_Cache.matShininess)
    {
        // Maps 0..1 to OpenGL's exponent range of 0..128: 0.5 gives 64, and 2.0 is clamped and
        // gives 128. The cache keeps the value before clamping, since that is what the next call
        // is compared with.
        gGL.Materialf(GL_FRONT, GL_SHININESS, std::min(std::max(shininess, 0.0f), 1.0f) * 128.0f);
        m_Cache.matShininess = shininess;
    }
    // Colour material overrides what it tracks, so those colours are unknown again.
    if (m_Cache.colorMaterial == 1)
        m_Cache.matEmission[0] = -1.0f;
    else if (m_Cache.colorMaterial == 2)
        m_Cache.matAmbient[0] = m_Cache.matDiffuse[0] = -1.0f;
}

void GfxDeviceGL::SetColor(const float color[4])
{
    // Not cached: drawing with a colour array can change OpenGL's current colour, so a remembered
    // value could be out of date.
    gGL.Color4fv(color);
}

// Switches off firstLight and the lights after it. With 8 lights, a firstLight of 2 turns off 2 to
// 7 and clears the shader colours of 2 and 3.
void GfxDeviceGL::DisableLights(int firstLight)
{
    const float black[4] = {0, 0, 0, 0};
    const int lightCount = std::min(GetGraphicsCaps().maxLights, int(GLStateCache::kMaxLights));
    for (int i = std::max(firstLight, 0); i < lightCount; ++i)
    {
        // Only a light known to be off is skipped; one in an unknown state is switched off
        // explicitly.
        if (m_Cache.lights[i].enabled == 0)
            continue;
        gGL.Lightfv(GL_LIGHT0 + i, GL_DIFFUSE, black);
        gGL.Disable(GL_LIGHT0 + i);
        m_Cache.lights[i].enabled = 0;
    }
    // Shader values exist for the first four lights only, and they are cleared even where the
    // OpenGL light was already off.
    for (int i = std::max(firstLight, 0); i < 4; ++i)
        std::memset(m_BuiltinParamValues.GetVectorParam(kShaderVecLightColor0 + i), 0, sizeof(float) * 4);
}

// OpenGL transforms the position and spot direction by the modelview matrix current at the call.
// Modelview must therefore hold the view alone: call this after SetViewMatrix and before any
// SetWorldMatrix. For the same reason both are sent each time, as equal inputs under another view
// mean a different light.
void GfxDeviceGL::SetLight(int index, const GfxVertexLight& light)
{
    if (index < 0 || index >= GLStateCache::kMaxLights)
        return;
    GLStateCache::Light& cached = m_Cache.lights[index];
    const GLenum glLight = GL_LIGHT0 + index;
    if (cached.enabled != 1)
    {
        gGL.Enable(glLight);
        cached.enabled = 1;
    }
    const bool directional = light.position[3] == 0.0f;
    if (directional)
    {
        // Directional lights come as the direction towards the light.
        const float direction[4] = {-light.position[0], -light.position[1], -light.position[2], 0.0f};
        gGL.Lightfv(glLight, GL_POSITION, direction);
    }
    else
        gGL.Lightfv(glLight, GL_POSITION, light.position);
    // A spotAngle of -1 marks a light without a cone.
    if (light.spotAngle != -1.0f)
        gGL.Lightfv(glLight, GL_SPOT_DIRECTION, light.spotDirection);
    const float black[4] = {0, 0, 0, 0};
    gGL.Lightfv(glLight, GL_DIFFUSE, light.color);
    gGL.Lightfv(glLight, GL_SPECULAR, light.color);
    // Lights add no ambient of their own; the scene's ambient colour comes through SetAmbient.
    gGL.Lightfv(glLight, GL_AMBIENT, black);
    if (light.quadAtten != cached.quadAtten)
    {
        // With a constant term of 1 and the linear term at its default of 0, the light fades as 1
        // / (1 + quadAtten * d * d): 0.25 at distance 2 gives one half.
        gGL.Lightf(glLight, GL_CONSTANT_ATTENUATION, 1.0f);
        gGL.Lightf(glLight, GL_QUADRATIC_ATTENUATION, light.quadAtten);
        cached.quadAtten = light.quadAtten;
    }
    if (light.spotAngle != cached.spotAngle)
    {
        if (light.spotAngle != -1.0f)
        {
            // spotAngle is the full cone while OpenGL wants the half angle, and narrower cones get
            // a higher exponent. An angle of 60 gives a cutoff of 30 and an exponent of 12.
            gGL.Lightf(glLight, GL_SPOT_CUTOFF, light.spotAngle * 0.5f);
            gGL.Lightf(glLight, GL_SPOT_EXPONENT, 18.0f - light.spotAngle * 0.1f);
        }
        else
            gGL.Lightf(glLight, GL_SPOT_CUTOFF, 180.0f);
        cached.spotAngle = light.spotAngle;
    }
    if (index >= 4)
        return;
    // The first four lights are also kept for shaders, in view space.
    std::memcpy(m_BuiltinParamValues.GetVectorParam(kShaderVecLightColor0 + index), light.color, sizeof(float) * 4);
    const Matrix4x4f& view = AsMatrixGL(m_BuiltinParamValues.GetMatrixParam(kShaderMatView));
    const Vector3f p(light.position[0], light.position[1], light.position[2]);
    float* position = m_BuiltinParamValues.GetVectorParam(kShaderVecLightPosition0 + index);
    if (directional)
    {
        // A direction takes only the rotation and scale of the view, not its translation, and gets
        // the same sign flip as the fixed-function light above.
        const Vector3f v = view.MultiplyVector3(p);
        position[0] = -v.x;
        position[1] = -v.y;
        position[2] = -v.z;
        position[3] = 0.0f;
    }
    else
    {
        const Vector3f v = view.MultiplyPoint3(p);
        position[0] = v.x;
        position[1] = v.y;
        position[2] = v.z;
        position[3] = 1.0f;
    }
    float* atten = m_BuiltinParamValues.GetVectorParam(kShaderVecLightAtten0 + index);
    atten[0] = -1.0f;
    atten[1] = 1.0f;
    atten[2] = light.quadAtten;
    // The range is stored squared, 10 becoming 100, so it compares with a squared distance without
    // a root.
    atten[3] = light.range * light.range;
}

void GfxDeviceGL::SetAmbient(const float ambient[4])
{
    if (SameColorGL(ambient, m_Cache.ambient))
        return;
    gGL.LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    std::memcpy(m_Cache.ambient, ambient, sizeof(float) * 4);
}

// ===================================================================================================
// Fog

void GfxDeviceGL::SetFog(const GfxFogParams& fog)
{
    if (fog.mode <= kFogDisabled || fog.mode >= kFogModeCount)
    {
        DisableFog();
        return;
    }
    // The whole description is kept even if no value below differs from the cache.
    m_FogParams = fog;
    if (fog.mode != m_Cache.fogMode)
    {
        // The cached mode stands for both the mode and the enable switch, which is why DisableFog
        // must record kFogDisabled: the next SetFog then enables fog again.
        gGL.Fogi(GL_FOG_MODE, GLint(kGLFogModes[fog.mode]));
        gGL.Enable(GL_FOG);
        m_Cache.fogMode = fog.mode;
    }
    if (fog.start != m_Cache.fogStart)
    {
        gGL.Fogf(GL_FOG_START, fog.start);
        m_Cache.fogStart = fog.start;
    }
    if (fog.end != m_Cache.fogEnd)
    {
        gGL.Fogf(GL_FOG_END, fog.end);
        m_Cache.fogEnd = fog.end;
    }
    if (fog.density != m_Cache.fogDensity)
    {
        gGL.Fogf(GL_FOG_DENSITY, fog.density);
        m_Cache.fogDensity = fog.density;
    }
    if (!SameColorGL(fog.color, m_Cache.fogColor))
    {
        gGL.Fogfv(GL_FOG_COLOR, fog.color);
        std::memcpy(m_Cache.fogColor, fog.color, sizeof(float) * 4);
    }
}

void GfxDeviceGL::DisableFog()
{
    if (m_Cache.fogMode == kFogDisabled)
        return;
    // Fragment programs ignore the GL_FOG switch but can read the density. At 0 an exponential fog
    // factor is exp(0) = 1, which means no fog.
    gGL.Fogf(GL_FOG_DENSITY, 0.0f);
    gGL.Disable(GL_FOG);
    // Start, end and colour stay cached because OpenGL still holds them, so turning the same fog
    // on again sends only the mode and any nonzero density.
    m_Cache.fogDensity = 0.0f;
    m_Cache.fogMode = kFogDisabled;
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}
