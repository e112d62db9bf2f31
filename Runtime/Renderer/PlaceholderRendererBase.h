#pragma once
// A renderer that stands in for a class not built yet (mesh, skinned mesh, particle, line, trail ...
// renderers). Renderer itself is abstract only in the class table; in C++ it needs the kind of the
// concrete renderer at construction, so this thin base gives it type code 0, a kind no built renderer
// uses. It computes no local bounds of its own. Being a real Renderer lets component queries and the
// renderer scene handle such an object like any other renderer.

#include "Runtime/Renderer/Renderer.h"

class PlaceholderRendererBase : public Renderer
{
public:
    static constexpr UInt8 kPlaceholderRendererType = 0;
    PlaceholderRendererBase(MemLabelId label, ObjectCreationMode mode)
        : Renderer(kPlaceholderRendererType, label, mode)
    {
    }
};
