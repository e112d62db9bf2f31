// [Geometry and immediate mode] of GfxDeviceGL: buffer creation, cached buffer bindings and array
// enables, and immediate mode.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/DynamicVBOGL.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/SystemMemoryVBOGL.h"
#include "Runtime/GfxDevice/opengl/VBOGL.h"
#include "Runtime/GfxDevice/opengl/VertexArraysGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

// Creates vertex buffers, tracks which buffers and vertex arrays OpenGL has in use, and replays
// recorded immediate-mode drawing. The binding and array methods share m_Cache and compare a
// request with it, so that unchanged state is not sent again. A value of -1, or a bit in
// arraysUnknown, marks state that is not known and must be sent anew. Immediate calls only append
// to a list between ImmediateBegin and ImmediateEnd; ImmediateEnd unbinds the buffers, switches
// the arrays off, runs BeforeDrawCall and then issues the list.
VBO* GfxDeviceGL::CreateVBO()
{
    VBO* vbo = GetGraphicsCaps().gl.hasVBO ? static_cast<VBO*>(ENGINE_NEW(VBOGL, kMemGfxDevice)())
                                           : ENGINE_NEW(SystemMemoryVBOGL, kMemGfxDevice)();
    OnCreateVBO(vbo);
    return vbo;
}

// Made on first use and then kept in m_DynamicVBO, so later calls return the same object. Callers
// get a reference to the device's own object and must not delete it.
DynamicVBO& GfxDeviceGL::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = ENGINE_NEW(DynamicVBOGL, kMemGfxDevice)();
    return *m_DynamicVBO;
}

// ===================================================================================================
// Buffer bindings and arrays

void GfxDeviceGL::BindArrayBuffer(unsigned name)
{
    // Without buffer objects the cache is left untouched too. While arrayBuffer is -1,
    // ChangeArrayPointer reports each array as changed.
    if (m_Cache.arrayBuffer == int(name) || !GetGraphicsCaps().gl.hasVBO)
        return;
    gGL.BindBuffer(GL_ARRAY_BUFFER, name);
    m_Cache.arrayBuffer = int(name);
}

void GfxDeviceGL::BindElementBuffer(unsigned name)
{
    if (m_Cache.elementBuffer == int(name) || !GetGraphicsCaps().gl.hasVBO)
        return;
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    m_Cache.elementBuffer = int(name);
}

void GfxDeviceGL::OnBufferDeleted(unsigned name)
{
    // Deleting a bound buffer unbinds it; arrays pointing into it must be pointed anew.
    if (m_Cache.arrayBuffer == int(name))
        m_Cache.arrayBuffer = 0;
    if (m_Cache.elementBuffer == int(name))
        m_Cache.elementBuffer = 0;
    // OpenGL may hand out a deleted name again, so a new buffer could match a stale entry. A
    // buffer of -1 rules that out, because ChangeArrayPointer only accepts a match for names of 0
    // or more.
    for (GLStateCache::ArrayPointer& array : m_Cache.arrayPointers)
        if (array.buffer == int(name))
            array.buffer = -1;
}

// Returns true when the caller has to send the pointer to OpenGL. The new values are already
// recorded by then, so ignoring the result would leave the cache wrong. The bound array buffer is
// part of the comparison, because OpenGL ties a pointer to the buffer bound when it is set: offset
// 0 in buffer 5 is not offset 0 in buffer 7. BindArrayBuffer must therefore come first.
bool GfxDeviceGL::ChangeArrayPointer(int target, const void* pointer, int stride, unsigned type, int components)
{
    GLStateCache::ArrayPointer& array = m_Cache.arrayPointers[target];
    const int buffer = m_Cache.arrayBuffer;
    if (buffer >= 0 && array.buffer == buffer && array.pointer == pointer && array.stride == stride &&
        array.type == type && array.components == components)
        return false;
    array = GLStateCache::ArrayPointer{pointer, stride, type, components, buffer};
    return true;
}

namespace
{
// Switches the array of one vertex target on or off.
void SetGLVertexArray(int target, bool on, int texCoordSets)
{
    GLenum array = 0;
    if (target == kVertexCompVertex)
        array = GL_VERTEX_ARRAY;
    else if (target == kVertexCompColor)
        array = GL_COLOR_ARRAY;
    else if (target == kVertexCompNormal)
        array = GL_NORMAL_ARRAY;
    else if (target >= kVertexCompTexCoord0 && target <= kVertexCompTexCoord7)
    {
        // Texture coordinate arrays are switched for the selected client unit, so the unit has to
        // be chosen before the array is enabled or disabled.
        if (texCoordSets > 1)
            gGL.ClientActiveTexture(GL_TEXTURE0 + (target - kVertexCompTexCoord0));
        array = GL_TEXTURE_COORD_ARRAY;
    }
    if (array != 0)
    {
        if (on)
            gGL.EnableClientState(array);
        else
            gGL.DisableClientState(array);
        return;
    }
    // Targets that matched no fixed-function array are generic attributes, counted from
    // kVertexCompAttrib0: kVertexCompAttrib0 + 3 is attribute 3.
    const GLuint attribute = GLuint(target - kVertexCompAttrib0);
    if (on)
        gGL.EnableVertexAttribArray(attribute);
    else
        gGL.DisableVertexAttribArray(attribute);
}

// The targets this context has arrays for.
UInt32 AvailableGLVertexTargets(const GraphicsCaps& caps)
{
    UInt32 mask = (1u << kVertexCompVertex) | (1u << kVertexCompColor) | (1u << kVertexCompNormal);
    // Capped at the eight sets SetGLVertexArray can switch. A context with 4 sets gets the bits of
    // sets 0 to 3.
    for (int set = 0; set < std::min(caps.maxTextureCoords, 8); ++set)
        mask |= 1u << (kVertexCompTexCoord0 + set);
    if (caps.hasVertexPrograms)
        for (int attribute = 0; attribute < std::min(caps.gl.vertexProgramMaxAttribs, 16); ++attribute)
            mask |= 1u << (kVertexCompAttrib0 + attribute);
    return mask;
}
} // namespace

void GfxDeviceGL::ApplyVertexArrays(UInt32 wanted)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const UInt32 available = AvailableGLVertexTargets(caps);
    wanted &= available;
    // Arrays that are on (or may be) and not wanted go off first, then the missing ones come on.
    const UInt32 turnOff = (m_Cache.arraysEnabled | m_Cache.arraysUnknown) & ~wanted & available;
    // An array of unknown state is switched on even if its enabled bit is set. With enabled 011,
    // nothing unknown and wanted 110, turnOff is 001 and turnOn is 100; the middle array costs no
    // call.
    const UInt32 turnOn = wanted & (~m_Cache.arraysEnabled | m_Cache.arraysUnknown);
    for (int target = 0; target < kVertexCompCount; ++target)
        if (turnOff & (1u << target))
            SetGLVertexArray(target, false, caps.maxTextureCoords);
    for (int target = 0; target < kVertexCompCount; ++target)
        if (turnOn & (1u << target))
            SetGLVertexArray(target, true, caps.maxTextureCoords);
    m_Cache.arraysEnabled = wanted;
    // Unavailable targets were not sent, so they stay marked as unknown.
    m_Cache.arraysUnknown &= ~available;
}

// ===================================================================================================
// Immediate mode

void GfxDeviceGL::ImmediateBegin(GfxPrimitiveType type)
{
    // Starting a new list drops whatever an earlier, unfinished one had recorded.
    m_ImmediateType = type;
    m_ImmediateCommands.clear();
    m_ImmediateVertexCount = 0;
}

void GfxDeviceGL::ImmediateVertex(float x, float y, float z)
{
    // Vertices share one list with normals, colours and texture coordinates. OpenGL gives a vertex
    // the attributes current when it is issued, so the replay depends on the recorded order.
    m_ImmediateCommands.push_back(ImmediateCommandGL{ImmediateCommandGL::kVertex, 0, {x, y, z, 0}});
    ++m_ImmediateVertexCount;
}

void GfxDeviceGL::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateCommands.push_back(ImmediateCommandGL{ImmediateCommandGL::kNormal, 0, {x, y, z, 0}});
}

void GfxDeviceGL::ImmediateColor(float r, float g, float b, float a)
{
    m_ImmediateCommands.push_back(ImmediateCommandGL{ImmediateCommandGL::kColor, 0, {r, g, b, a}});
}

void GfxDeviceGL::ImmediateTexCoordAll(float x, float y, float z)
{
    // Stored as one command; ImmediateEnd spreads it over the units, using the texgen state found
    // at that time.
    m_ImmediateCommands.push_back(ImmediateCommandGL{ImmediateCommandGL::kTexCoordAll, 0, {x, y, z, 0}});
}

void GfxDeviceGL::ImmediateTexCoord(int unit, float x, float y, float z)
{
    m_ImmediateCommands.push_back(ImmediateCommandGL{ImmediateCommandGL::kTexCoord, unit, {x, y, z, 0}});
}

void GfxDeviceGL::ImmediateEnd()
{
    if (m_ImmediateCommands.empty())
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // All state is settled before glBegin, because OpenGL rejects state changes and uniform
    // updates between glBegin and glEnd.
    BindArrayBuffer(0);
    BindElementBuffer(0);
    ApplyVertexArrays(0);
    BeforeDrawCall(true);
    gGL.Begin(GetGLPrimitiveMode(m_ImmediateType));
    for (const ImmediateCommandGL& command : m_ImmediateCommands)
    {
        const float* v = command.values;
        switch (command.tag)
        {
        case ImmediateCommandGL::kVertex:
            gGL.Vertex3f(v[0], v[1], v[2]);
            break;
        case ImmediateCommandGL::kNormal:
            gGL.Normal3f(v[0], v[1], v[2]);
            break;
        case ImmediateCommandGL::kColor:
            gGL.Color4f(v[0], v[1], v[2], v[3]);
            break;
        case ImmediateCommandGL::kTexCoordAll:
            if (!caps.hasMultitexture)
            {
                gGL.TexCoord3f(v[0], v[1], v[2]);
                break;
            }
            // Units that generate their coordinates keep them.
            for (int unit = std::min(caps.maxTextureCoords, int(GLStateCache::kMaxUnits)) - 1; unit >= 0; --unit)
                if (m_Cache.units[unit].texGen <= 0)
                    gGL.MultiTexCoord3f(GL_TEXTURE0 + unit, v[0], v[1], v[2]);
            break;
        case ImmediateCommandGL::kTexCoord:
            if (caps.hasMultitexture)
                gGL.MultiTexCoord3f(GL_TEXTURE0 + command.unit, v[0], v[1], v[2]);
            break;
        default:
            ErrorString("Unknown immediate type!");
            break;
        }
    }
    gGL.End();
    m_ImmediateCommands.clear();
    // A quad is counted as two primitives in the statistics, so a count of 2 quads is reported as
    // 4.
    int primitives = GetGLPrimitiveCount(m_ImmediateType, m_ImmediateVertexCount);
    if (m_ImmediateType == kPrimitiveQuads)
        primitives *= 2;
    AddGLDrawStats(*this, primitives, m_ImmediateVertexCount);
}

void GfxDeviceGL::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // This context has no instancing: callers refuse more than one instance before reaching here.
    if (vertexCount <= 0 || instanceCount < 1)
        return;
    // With all arrays off, the vertex program gets no per-vertex data from memory and has to
    // derive its output from something else, such as the vertex index.
    BindArrayBuffer(0);
    BindElementBuffer(0);
    ApplyVertexArrays(0);
    BeforeDrawCall(false);
    gGL.DrawArrays(GetGLPrimitiveMode(topology), 0, vertexCount);
}
