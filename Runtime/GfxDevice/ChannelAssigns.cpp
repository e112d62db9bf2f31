/*
 * Keeps the wiring from shader channels to vertex components as one source per target, a bit mask
 * for each side, and a flag for the direct pairing. Bind can only lower that flag, pair by pair.
 * Unbind rescans the targets still bound, since dropping one odd pair can make the rest direct
 * again.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <cstring>

namespace
{
// The direct pairing of each shader channel.
const VertexComponent kDirectTarget[kShaderChannelCount] = {
    kVertexCompVertex,                         // VERTEX
    kVertexCompNormal,                         // NORMAL
    kVertexCompColor,                          // COLOR
    kVertexCompTexCoord0,                      // TEXCOORD
    VertexComponent(kVertexCompTexCoord0 + 1), // TEXCOORD1
    VertexComponent(kVertexCompTexCoord0 + 2), // TANGENT
};

bool IsDirectPair(int source, int target)
{
    // The range test guards the table lookup: Bind takes sources up to 31, and an unbound target
    // holds -1.
    return source >= 0 && source < kShaderChannelCount && kDirectTarget[source] == target;
}
} // namespace

ChannelAssigns::ChannelAssigns() : m_TargetMap(0), m_SourceMap(0), m_DirectlyWired(true)
{
    // Filling bytes with -1 works because the elements are one byte wide.
    std::memset(m_Channels, -1, sizeof(m_Channels));
}

void ChannelAssigns::Bind(ShaderChannel source, VertexComponent target)
{
    // Compared as integers: a value cast from outside the enum's range must still be refused.
    const int targetIndex = int(target);
    const int sourceIndex = int(source);
    // The limit of 32 keeps the source shift inside the 32-bit mask.
    if (targetIndex < 0 || targetIndex >= kVertexCompCount || sourceIndex < 0 || sourceIndex >= 32)
        return;
    m_Channels[target] = SInt8(source);
    m_TargetMap |= 1u << target;
    m_SourceMap |= 1u << source;
    if (m_DirectlyWired)
        m_DirectlyWired = IsDirectPair(source, target);
}

void ChannelAssigns::Unbind(VertexComponent target)
{
    if (target < 0 || target >= kVertexCompCount)
        return;
    // Another target may still use the same source.
    m_TargetMap &= ~(1u << target);
    m_Channels[target] = -1;
    m_DirectlyWired = true;
    for (int i = 0; i < kVertexCompCount; ++i)
    {
        if ((m_TargetMap & (1u << i)) && !IsDirectPair(m_Channels[i], i))
            m_DirectlyWired = false;
    }
}

bool ChannelAssigns::operator==(const ChannelAssigns& other) const
{
    return m_TargetMap == other.m_TargetMap && m_SourceMap == other.m_SourceMap &&
           m_DirectlyWired == other.m_DirectlyWired &&
           std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0;
}
