// [Fixed function] of GfxDeviceGLES11: the world, view and projection in GL's own matrix stacks, lights,
// material, fog, the ambient and the constant colour, sent only on change.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// The colour-material modes of SetFFLighting.
const int kES11ColorMaterialOff = 0;
const int kES11ColorMaterialEmission = 1;
const int kES11ColorMaterialAmbientAndDiffuse = 2;
} // namespace

// Leaves GL in model-view mode. SetViewMatrix and SetWorldMatrix load their matrices without
// choosing a mode, so a projection mode left behind here would make them overwrite the projection.
void GfxDeviceGLES11::SetProjectionMatrix(const float matrix[16])
{
    std::memcpy(m_ProjectionMatrix.m_Data, matrix, sizeof(m_ProjectionMatrix.m_Data));
    gGLES.glMatrixMode(GL_PROJECTION);
    gGLES.glLoadMatrixf(matrix);
    gGLES.glMatrixMode(GL_MODELVIEW);
}

// The view must be set before the world matrix: this call resets m_WorldMatrix, so a world matrix
// given earlier is lost and has to be set again. With the world at identity, the view alone is the
// whole model-view matrix.
void GfxDeviceGLES11::SetViewMatrix(const float matrix[16])
{
    // A new view starts with the object at the origin.
    gGLES.glLoadMatrixf(matrix);
    std::memcpy(m_ViewMatrix.m_Data, matrix, sizeof(m_ViewMatrix.m_Data));
    m_WorldMatrix = Matrix4x4f::identity;
}

// GL keeps one model-view matrix, so view and world are multiplied here from the stored copies.
// The product replaces what GL holds, and repeated calls therefore do not pile up.
void GfxDeviceGLES11::SetWorldMatrix(const float matrix[16])
{
    std::memcpy(m_WorldMatrix.m_Data, matrix, sizeof(m_WorldMatrix.m_Data));
    const Matrix4x4f modelView = m_ViewMatrix * m_WorldMatrix;
    gGLES.glLoadMatrixf(modelView.m_Data);
}

// Reads the matrix back from GL instead of multiplying the copies, so the answer is what GL would
// use for the next vertex.
void GfxDeviceGLES11::GetWorldViewMatrix(float outMatrix[16]) const
{
    gGLES.glGetFloatv(GL_MODELVIEW_MATRIX, outMatrix);
}

// Records which lights are on and their attenuation and spot angle, so those go out only on
// change. Position, direction and colours are sent on each call. An index outside the range of the
// device or of m_Lights is ignored.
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
    // A directional light has w = 0, and GL expects the vector towards the light. One shining
    // straight down, (0, -1, 0, 0), is sent as (0, 1, 0, 0). Positional lights go through
    // unchanged.
    const float position[4] = {directional ? -light.position[0] : light.position[0],
                               directional ? -light.position[1] : light.position[1],
                               directional ? -light.position[2] : light.position[2], light.position[3]};
    // GL transforms the position and the spot direction by the model-view matrix loaded at this
    // moment, so the right matrix has to be in place before SetLight. The same numbers under
    // another view mean another light, which is why they are not compared with an earlier call.
    gGLES.glLightfv(name, GL_POSITION, position);
    if (light.spotAngle != -1.0f)
        gGLES.glLightfv(name, GL_SPOT_DIRECTION, light.spotDirection);
    // The light itself adds no ambient; that comes from the light model colour set by SetAmbient.
    const float black[4] = {0, 0, 0, 0};
    gGLES.glLightfv(name, GL_DIFFUSE, light.color);
    gGLES.glLightfv(name, GL_SPECULAR, light.color);
    gGLES.glLightfv(name, GL_AMBIENT, black);
    // With the linear term at GL's default of 0, the light falls off as 1 / (1 + q * d * d). For q
    // = 0.25 at distance 2 that is one half.
    if (light.quadAtten != record.quadAtten)
    {
        gGLES.glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
        gGLES.glLightf(name, GL_QUADRATIC_ATTENUATION, light.quadAtten);
        record.quadAtten = light.quadAtten;
    }
    // An angle of -1 means no spot, for which GL's special cutoff of 180 lights in all directions.
    // Otherwise the angle is that of the full cone while GL wants half: 60 degrees gives a cutoff
    // of 30 and an exponent of 18 - 6 = 12, so wider cones get softer edges.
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

// Turns off the lights from firstLight to the end, which suits a caller that has just set the
// lights below it. A negative start counts as 0.
void GfxDeviceGLES11::DisableLights(int firstLight)
{
    const float black[4] = {0, 0, 0, 0};
    for (int i = std::max(firstLight, 0); i < std::min(GetGraphicsCaps().maxLights, int(kMaxLights)); ++i)
    {
        if (m_Lights[i].enabled == 0)
            continue;
        const GLenum name = GLenum(GL_LIGHT0 + i);
        // The black diffuse colour does not outlive a later SetLight, which sends the diffuse
        // colour each time without comparing.
        gGLES.glLightfv(name, GL_DIFFUSE, black);
        gGLES.glDisable(name);
        m_Lights[i].enabled = 0;
    }
}

// InvalidateState fills m_Ambient with -1, which no ordinary colour equals, so the first colour
// after it is sent.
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
    // Immediate vertices carry a colour of their own and ImmediateEnd draws with the colour array
    // on, so glColor4f alone would not reach them.
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

// Lighting and colour material are compared separately, so a change in one does not resend the
// other. The second parameter has no effect here.
void GfxDeviceGLES11::SetFFLighting(bool on, bool, int colorMaterialMode)
{
    const int lighting = on ? 1 : 0;
    if (lighting != m_Lighting)
    {
        if (on)
            gGLES.glEnable(GL_LIGHTING);
        else
            gGLES.glDisable(GL_LIGHTING);
        m_Lighting = lighting;
    }
    if (colorMaterialMode == m_ColorMaterial)
        return;
    if (colorMaterialMode == kES11ColorMaterialOff)
    {
        gGLES.glDisable(GL_COLOR_MATERIAL);
        // The vertex colours left their values in GL's ambient and diffuse.
        std::fill(m_Material[0], m_Material[0] + 4, -1.0f);
        std::fill(m_Material[1], m_Material[1] + 4, -1.0f);
    }
    else
    {
        if (colorMaterialMode != kES11ColorMaterialAmbientAndDiffuse)
            WarningString(
                "Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!");
        gGLES.glEnable(GL_COLOR_MATERIAL);
    }
    m_ColorMaterial = colorMaterialMode;
}

// Compares each colour with its row in m_Material and sends those that differ. A row filled with
// -1 stands for a value GL may have changed by itself, and it forces the colour out on the next
// call.
void GfxDeviceGLES11::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess)
{
    // Only the diffuse colour keeps its alpha.
    const float colors[4][4] = {{ambient[0], ambient[1], ambient[2], 1.0f},
                                {diffuse[0], diffuse[1], diffuse[2], diffuse[3]},
                                {specular[0], specular[1], specular[2], 1.0f},
                                {emissive[0], emissive[1], emissive[2], 1.0f}};
    // The order is that of the rows of m_Material: 0 ambient, 1 diffuse, 2 specular, 3 emission.
    // SetFFLighting and the end of this method address the rows by these numbers.
    const GLenum names[4] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION};
    for (int i = 0; i < 4; ++i)
    {
        if (std::equal(colors[i], colors[i] + 4, m_Material[i]))
            continue;
        gGLES.glMaterialfv(GL_FRONT_AND_BACK, names[i], colors[i]);
        std::copy(colors[i], colors[i] + 4, m_Material[i]);
    }
    // Shininess runs from 0 to 1 and is spread over GL's range of 0 to 128, so 0.5 becomes 64.
    // Clamping before the comparison makes 1.5 and 2 the same value and avoids an error from GL
    // for anything past 128.
    const float clamped = std::clamp(shininess, 0.0f, 1.0f);
    if (clamped != m_Shininess)
    {
        gGLES.glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, clamped * 128.0f);
        m_Shininess = clamped;
    }
    // Colour material overwrites what it tracks at the next vertex colour.
    if (m_ColorMaterial == kES11ColorMaterialAmbientAndDiffuse)
    {
        std::fill(m_Material[0], m_Material[0] + 4, -1.0f);
        std::fill(m_Material[1], m_Material[1] + 4, -1.0f);
    }
    else if (m_ColorMaterial == kES11ColorMaterialEmission)
        std::fill(m_Material[3], m_Material[3] + 4, -1.0f);
}

// Sends the mode, the three parameters and the colour, each on change. A mode outside the known
// range turns fog off instead of indexing past the table.
void GfxDeviceGLES11::SetFog(const GfxFogParams& fog)
{
    if (fog.mode <= kFogDisabled || fog.mode >= kFogModeCount)
    {
        DisableFog();
        return;
    }
    static const GLenum kES11FogModes[kFogModeCount] = {0, GL_LINEAR, GL_EXP, GL_EXP2};
    m_FogParams = fog;
    // Enabling hangs on the mode alone. That works because DisableFog sets m_FogMode to
    // kFogDisabled, so fog that comes back in its old mode still passes through here.
    if (fog.mode != m_FogMode)
    {
        // glFogx takes fixed-point numbers, but for an enumerated parameter the value is passed as
        // it is, without scaling.
        gGLES.glFogx(GL_FOG_MODE, GLfixed(kES11FogModes[fog.mode]));
        gGLES.glEnable(GL_FOG);
        m_FogMode = fog.mode;
    }
    // The three parameters are sent whatever the mode, since GL ignores those the mode does not
    // use. A change of density alone costs one call.
    const GLenum names[3] = {GL_FOG_START, GL_FOG_END, GL_FOG_DENSITY};
    const float values[3] = {fog.start, fog.end, fog.density};
    float* cached[3] = {&m_FogStart, &m_FogEnd, &m_FogDensity};
    for (int i = 0; i < 3; ++i)
    {
        if (values[i] == *cached[i])
            continue;
        gGLES.glFogf(names[i], values[i]);
        *cached[i] = values[i];
    }
    if (!std::equal(fog.color, fog.color + 4, m_FogColor))
    {
        gGLES.glFogfv(GL_FOG_COLOR, fog.color);
        std::copy(fog.color, fog.color + 4, m_FogColor);
    }
}

void GfxDeviceGLES11::DisableFog()
{
    if (m_FogMode == kFogDisabled)
        return;
    // Density is set to zero in GL and in m_FogDensity together. If they parted, SetFog could take
    // the old density for current and skip sending it.
    gGLES.glFogf(GL_FOG_DENSITY, 0.0f);
    gGLES.glDisable(GL_FOG);
    m_FogDensity = 0.0f;
    m_FogMode = kFogDisabled;
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}

// Only reports an error when a vertex or fragment program is given. Null programs are accepted
// silently, and no state changes either way.
void GfxDeviceGLES11::SetShaders(ShaderProgram* const programs[kShaderTypeCount], const ShaderPropertySheet*)
{
    if (programs != nullptr && (programs[kShaderVertex] != nullptr || programs[kShaderFragment] != nullptr))
        ErrorString("Shaders are not supported by OpenGLES!");
}
