#pragma once
// Test support of the halo and lens flare tests: a recording device whose dynamic vertex buffer keeps
// the vertices of the last chunk written, so a test reads back what was drawn in camera space.

#include "Runtime/Camera/Drawing/CameraSpaceVertex.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include <string>
#include <vector>

class CapturingVBO : public DynamicVBO
{
public:
    explicit CapturingVBO(RecordingGfxDevice& device) : m_Device(device) {}
    bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode renderMode, void** outVertices,
                  void** outIndices) override
    {
        m_Device.Log("dynvbo.GetChunk(mask " + std::to_string(channelMask) + ", " + std::to_string(maxVertices) + ", " +
                     std::to_string(maxIndices) + ", mode " + std::to_string(int(renderMode)) + ")");
        m_Vertices.assign(maxVertices, CameraSpaceVertex{});
        *outVertices = m_Vertices.data();
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return true;
    }
    void ReleaseChunk(UInt32 actualVertices, UInt32) override { m_Vertices.resize(actualVertices); }
    void DrawChunk(const ChannelAssigns&) override
    {
        m_Device.Log("dynvbo.DrawChunk(vertices " + std::to_string(m_Vertices.size()) + ")");
        m_Drawn = m_Vertices;
    }

    // The vertices of the last chunk drawn.
    const std::vector<CameraSpaceVertex>& GetDrawn() const { return m_Drawn; }

private:
    RecordingGfxDevice& m_Device;
    std::vector<CameraSpaceVertex> m_Vertices;
    std::vector<CameraSpaceVertex> m_Drawn;
};

class GlowCapturingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return m_VBO; }
    const std::vector<CameraSpaceVertex>& GetDrawn() const { return m_VBO.GetDrawn(); }

private:
    CapturingVBO m_VBO{*this};
};
