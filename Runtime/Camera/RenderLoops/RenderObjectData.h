#pragma once
// One drawn material slot of a visible renderer, and the queue split of the frame. Every render loop
// sorts and draws these; they are plain records kept in arrays that keep their capacity between renders.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class Material;
class Shader;
struct VisibleNode;

enum
{
    kQueueOpaqueLast = 2500,       // queues up to this one draw in the opaque phase
    kQueueTransparentFirst = 2501, // the transparent phase starts here
    kQueueTransparentEnd = 5000
};

struct RenderObjectData
{
    Material* material;      // the default material when the slot's handle does not resolve
    SInt16 queue;            // Material::GetRenderQueue
    UInt16 subsetIndex;      // the sub-mesh to draw
    SInt16 subShaderIndex;   // -1: the loop picks its path's subshader
    UInt16 materialIndex;    // the material slot
    UInt16 lightmapIndex;    // the renderer's lightmap byte; 255 when not lightmapped
    SInt32 staticBatchIndex; // 0 when not statically batched
    float sortKey;           // larger is nearer
    float depth;             // in front of the camera along the view direction
    const VisibleNode* node; // not owned
    Shader* shader;          // the replacement shader, else the material's
};
typedef dynamic_array<RenderObjectData> RenderObjects;
