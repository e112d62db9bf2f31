// [Fixed function] of GfxDeviceGLES11: the world, view and projection in GL's own matrix stacks, lights,
// the ambient and the constant colour, sent only on change.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

void GfxDeviceGLES11::SetProjectionMatrix(const float matrix[16])
{
    std::memcpy(m_ProjectionMatrix.m_Data, matrix, sizeof(m_ProjectionMatrix.m_Data));
    gGLES.glMatrixMode(GL_PROJECTION);
    gGLES.glLoadMatrixf(matrix);
    gGLES.glMatrixMode(GL_MODELVIEW);
}

void GfxDeviceGLES11::SetViewMatrix(const float matrix[16])
{
    // A new view starts with the object at the origin.
    gGLES.glLoadMatrixf(matrix);
    std::memcpy(m_ViewMatrix.m_Data, matrix, sizeof(m_ViewMatrix.m_Data));
    m_WorldMatrix = Matrix4x4f::identity;
}

void GfxDeviceGLES11::SetWorldMatrix(const float matrix[16])
{
    std::memcpy(m_WorldMatrix.m_Data, matrix, sizeof(m_WorldMatrix.m_Data));
    const Matrix4x4f modelView = m_ViewMatrix * m_WorldMatrix;
    gGLES.glLoadMatrixf(modelView.m_Data);
}

void GfxDeviceGLES11::GetWorldViewMatrix(float outMatrix[16]) const
{
    gGLES.glGetFloatv(GL_MODELVIEW_MATRIX, outMatrix);
}

void GfxDeviceGLES11::SetLight(int index, const GfxVertexLight& light)
{
    if (index < 0 || index >= std::min(GetGraphicsCaps().maxLights, int(kMaxLights)))
        return;
    LightRecord& record = m_Lights[index];
    const GLenum name = GLenum(GL_LIGHT0 + index);
    if (record.enabled != 1)
    {
        gGLES.glEnable(name);
        record.enabled = 1;
    }
    // Directional lights shine along the negated direction.
    const bool directional = light.position[3] == 0.0f;
    const float position[4] = {directional ? -light.position[0] : light.position[0],
                               directional ? -light.position[1] : light.position[1],
                               directional ? -light.position[2] : light.position[2], light.position[3]};
    gGLES.glLightfv(name, GL_POSITION, position);
    if (light.spotAngle != -1.0f)
        gGLES.glLightfv(name, GL_SPOT_DIRECTION, light.spotDirection);
    const float black[4] = {0, 0, 0, 0};
    gGLES.glLightfv(name, GL_DIFFUSE, light.color);
    gGLES.glLightfv(name, GL_SPECULAR, light.color);
    gGLES.glLightfv(name, GL_AMBIENT, black);
    if (light.quadAtten != record.quadAtten)
    {
        gGLES.glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
        gGLES.glLightf(name, GL_QUADRATIC_ATTENUATION, light.quadAtten);
        record.quadAtten = light.quadAtten;
    }
    if (light.spotAngle != record.spotAngle)
    {
        if (light.spotAngle == -1.0f)
            gGLES.glLightf(name, GL_SPOT_CUTOFF, 180.0f);
        else
        {
            gGLES.glLightf(name, GL_SPOT_CUTOFF, light.spotAngle * 0.5f);
            gGLES.glLightf(name, GL_SPOT_EXPONENT, 18.0f - light.spotAngle * 0.1f);
        }
        record.spotAngle = light.spotAngle;
    }
}

void GfxDeviceGLES11::DisableLights(int firstLight)
{
    const float black[4] = {0, 0, 0, 0};
    for (int i = std::max(firstLight, 0); i < std::min(GetGraphicsCaps().maxLights, int(kMaxLights)); ++i)
    {
        if (m_Lights[i].enabled == 0)
            continue;
        const GLenum name = GLenum(GL_LIGHT0 + i);
        gGLES.glLightfv(name, GL_DIFFUSE, black);
        gGLES.glDisable(name);
        m_Lights[i].enabled = 0;
    }
}

void GfxDeviceGLES11::SetAmbient(const float ambient[4])
{
    if (std::equal(ambient, ambient + 4, m_Ambient))
        return;
    gGLES.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    std::copy(ambient, ambient + 4, m_Ambient);
}

void GfxDeviceGLES11::SetColor(const float color[4])
{
    if (std::equal(color, color + 4, m_Color))
        return;
    gGLES.glColor4f(color[0], color[1], color[2], color[3]);
    std::copy(color, color + 4, m_Color);
}

void GfxDeviceGLES11::SetShaders(ShaderProgram* const programs[kShaderTypeCount], const ShaderPropertySheet*)
{
    if (programs != nullptr && (programs[kShaderVertex] != nullptr || programs[kShaderFragment] != nullptr))
        ErrorString("Shaders are not supported by OpenGLES!");
}
