#pragma once
// ImageFilters: a camera's ordered lists of image filters (script callbacks that post-process its image),
// one run after the opaque geometry and one at the end, each kept in the order of the filters'
// components on their game objects. A render with filters draws the scene into temporary textures
// taken by Prepare; DoRender then runs one list as a chain from texture to texture, the last filter
// writing into the chain's final target.

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class RenderTexture;

typedef void (*ImageFilterCallback)(Object* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Object* component;
    ImageFilterCallback callback;
    UInt8 transformsToLDR; // the filter's output is low dynamic range: later ones need no HDR texture
    UInt8 afterOpaque;     // runs between the opaque and the transparent objects
};

// What a running chain publishes for the blits its callbacks make (see SetRenderTargetForBlit).
struct ImageFilterChainState
{
    bool insideCallback;
    RenderTexture* currentSource; // the texture the running filter reads
    RenderTexture* finalTarget;   // what the chain's last filter writes
    // The camera's rectangle in finalTarget when the camera draws into a part of it: blits into the
    // final target land there, as they do on the screen.
    bool hasFinalRect;
    RectInt finalRect;
};
const ImageFilterChainState& GetImageFilterChainState();

class ImageFilters
{
public:
    typedef dynamic_array<ImageFilter> Filters;

    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Into the after-opaque or the final list, right after the last entry whose component comes no later
    // on its game object (equal positions keep the order of adding).
    void AddImageFilter(const ImageFilter& filter);
    // Every entry of either list with that component and callback.
    void RemoveImageFilter(Object* component, ImageFilterCallback callback);

    // Takes the two kept textures of this render (nothing without filters unless forced). Without usable
    // render textures it logs once per run and takes nothing.
    void Prepare(bool force, bool hdr);
    // Which kept texture the scene goes on into: texture 1 holds the after-opaque filters' result.
    RenderTexture* GetTargetTexture(bool keep, bool afterCopy) const;
    // Runs the after-opaque or the final list from the scene's texture into target (see the .cpp for how
    // keep and rendered pick the textures); toLDR: the scene is HDR and a filter may end that. The final
    // pass gives the kept textures back. targetRect: the camera's rectangle in target (a render texture),
    // where what reaches target is drawn; null for the whole target.
    void DoRender(RenderTexture* target, bool keep, bool afterOpaque, bool rendered, bool toLDR,
                  const RectInt* targetRect = nullptr);

    const Filters& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const Filters& GetFinalFilters() const { return m_FinalFilters; }
    bool HasFilters() const { return !m_AfterOpaqueFilters.empty() || !m_FinalFilters.empty(); }
    // The texture the scene is rendered into for the filters (null without one this render).
    RenderTexture* GetTexture0() const { return m_Texture0; }
    // What the last chain wrote into, else the target that was active when it started.
    RenderTexture* GetCurrentAfterFilters() const { return m_CurrentAfterFilters; }

private:
    // A low-dynamic-range temporary in place of texture (none for none), which is given back.
    RenderTexture* SwitchToLDR(RenderTexture* texture, bool linear);
    // Back to the pool; a kept texture is forgotten.
    void ReleaseTexture(RenderTexture* texture);
    RenderTexture* ChainSource(bool keep, bool afterOpaque, bool rendered) const;

    Filters m_AfterOpaqueFilters{kMemRenderer};
    Filters m_FinalFilters{kMemRenderer};
    RenderTexture* m_Texture0 = nullptr;            // the scene, with a depth buffer
    RenderTexture* m_Texture1 = nullptr;            // the after-opaque filters' result, no depth buffer
    RenderTexture* m_CurrentAfterFilters = nullptr; // not owned
};
