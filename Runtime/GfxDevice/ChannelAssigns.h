#pragma once
// ChannelAssigns: which shader channel (source, VBO.h) feeds each vertex component a program reads
// (target). Passes and programs carry one; draws hand it to the device so that it binds the matching
// vertex data.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/BaseTypes.h"

// The vertex components a program reads (binding targets).
enum VertexComponent
{
    kVertexCompNone = -1,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4, // every unit's coordinates; expanded when channels are computed
    kVertexCompTexCoord0 = 5,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13,
    kVertexCompAttrib15 = 28,
    kVertexCompCount = 29
};

class ChannelAssigns
{
public:
    ChannelAssigns();

    // Sets the target's source and both mask bits; the binding stays directly wired only while every
    // pair is the direct one (VERTEX→position, NORMAL→normal, COLOR→colour, TEXCOORD→coordinates 0,
    // TEXCOORD1→coordinates 1, TANGENT→coordinates 2).
    void Bind(ShaderChannel source, VertexComponent target);
    // Clears the target (the source mask keeps its bit) and recomputes whether it is directly wired.
    void Unbind(VertexComponent target);

    // Bit per bound target; the first word of the record (bit 1: the position is read).
    UInt32 GetTargetMap() const { return m_TargetMap; }
    // Bit per shader channel used.
    UInt32 GetSourceMap() const { return m_SourceMap; }
    ShaderChannel GetSourceForTarget(VertexComponent target) const
    {
        return ShaderChannel(m_Channels[target]);
    }
    bool IsDirectlyWired() const { return m_DirectlyWired; }
    bool IsEmpty() const { return m_TargetMap == 0; }

    bool operator==(const ChannelAssigns& other) const;

private:
    UInt32 m_TargetMap; // first: the batcher reads it as the record's first word
    UInt32 m_SourceMap;
    SInt8 m_Channels[kVertexCompCount]; // source of each target, -1 none
    bool m_DirectlyWired;
};
