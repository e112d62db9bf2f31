#pragma once
// ImageFilters: a camera's ordered lists of image filters (script callbacks that post-process its image),
// one run after the opaque geometry and one at the end, each kept in the order of the filters'
// components on their game objects.

#include "Runtime/Utilities/dynamic_array.h"

class Object;
class RenderTexture;

typedef void (*ImageFilterCallback)(Object* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Object* component;
    ImageFilterCallback callback;
    UInt8 transformsToLDR;
    UInt8 afterOpaque;
};

class ImageFilters
{
public:
    typedef dynamic_array<ImageFilter> Filters;

    // Into the after-opaque or the final list, right after the last entry whose component comes no later
    // on its game object (equal positions keep the order of adding).
    void AddImageFilter(const ImageFilter& filter);
    // Every entry of either list with that component and callback.
    void RemoveImageFilter(Object* component, ImageFilterCallback callback);

    const Filters& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const Filters& GetFinalFilters() const { return m_FinalFilters; }

private:
    Filters m_AfterOpaqueFilters{kMemRenderer};
    Filters m_FinalFilters{kMemRenderer};
};
