/*
 * Runs a camera's image effects as chains of callbacks, each reading one render texture and
 * writing the next. Prepare takes the two working textures from the pool, and GetTargetTexture
 * tells which of them to render into. DoRender runs either the after-opaque list or the final
 * list; the final call also gives the working textures back, so it has to come last. During a
 * chain the static state publishes the current source and final target, which
 * SetRenderTargetForBlit reads. Between filters the source and a spare texture swap roles, so long
 * chains need no extra textures.
 */
#include "Runtime/Camera/Drawing/ImageFilters.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Drawing/ImageBlits.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ImageFilterChainState s_ImageFilterChain = {false, nullptr, nullptr, false, RectInt()};

// The component's position among its game object's components; -1 without one.
int ComponentIndexOf(Object* object)
{
    // The cast is unchecked, so a filter's component must really be a Component or null.
    Zelta::Component* component = static_cast<Zelta::Component*>(object);
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(component) : -1;
}

// A texture the size of the current camera's pixel rectangle, its vertical texel size as rendered into.
RenderTexture* GetFullScreenFilterTexture(int depthFormat, bool hdr, bool linear)
{
    RenderTexture* texture =
        GetRenderTexturePool().GetTemporary(-1, -1, depthFormat, hdr ? kRTFormatDefaultHDR : kRTFormatDefault,
                                            0, linear && !hdr ? kTempBufferSRGB : kTempBufferLinear);
    if (texture != nullptr)
        texture->CorrectVerticalTexelSize(true);
    return texture;
}

bool Contains(const ImageFilters::Filters& filters, const ImageFilter& filter)
{
    // Only pointers are compared and the component isn't touched, so this works for one that has
    // been destroyed.
    for (const ImageFilter& entry : filters)
        if (entry.component == filter.component && entry.callback == filter.callback)
            return true;
    return false;
}

bool HasLDRFilter(const ImageFilters::Filters& filters)
{
    for (const ImageFilter& filter : filters)
        if (filter.transformsToLDR)
            return true;
    return false;
}
} // namespace

const ImageFilterChainState& GetImageFilterChainState()
{
    return s_ImageFilterChain;
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    Filters& filters = filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    const int index = ComponentIndexOf(filter.component);
    size_t position = 0;
    // Searches from the end for the last entry whose index isn't above the new one and inserts
    // after it, so equal indices keep the order they were added in. With indices 1, 3, 3, 6, a new
    // 3 lands at position 3. If none qualifies it goes to the front.
    for (size_t i = filters.size(); i > 0; --i)
    {
        if (ComponentIndexOf(filters[i - 1].component) <= index)
        {
            position = i;
            break;
        }
    }
    filters.insert(filters.begin() + position, filter);
}

void ImageFilters::RemoveImageFilter(Object* component, ImageFilterCallback callback)
{
    for (Filters* filters : {&m_AfterOpaqueFilters, &m_FinalFilters})
    {
        // Walking backwards means an erase moves only entries already visited. Duplicates go as
        // well.
        for (size_t i = filters->size(); i > 0; --i)
        {
            const ImageFilter& entry = (*filters)[i - 1];
            if (entry.component == component && entry.callback == callback)
                filters->erase(filters->begin() + (i - 1));
        }
    }
}

void ImageFilters::Prepare(bool force, bool hdr)
{
    if (!HasFilters() && !force)
        return;
    if (!RenderTexture::IsEnabled() || GetRenderTexturePoolPtr() == nullptr)
    {
        static bool s_Reported = false;
        if (!s_Reported)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_Reported = true;
        return;
    }
    // Textures a render left behind without its final pass (its camera was disabled meanwhile).
    ReleaseTexture(m_Texture0);
    ReleaseTexture(m_Texture1);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // Only texture 0 has a depth buffer. Texture 1 takes the after-opaque chain's output, so it
    // gives up HDR as soon as a filter in that list converts to low dynamic range.
    m_Texture0 = GetFullScreenFilterTexture(kDepthFormat24, hdr, linear);
    m_Texture1 =
        GetFullScreenFilterTexture(kDepthFormatNone, hdr && !HasLDRFilter(m_AfterOpaqueFilters), linear);
}

RenderTexture* ImageFilters::GetTargetTexture(bool keep, bool afterCopy) const
{
    // With filters in both lists and keep unset, the answer is texture 1 before the copy and
    // texture 0 after it. With keep set and after-opaque filters present it is texture 1 either
    // way.
    const bool texture0 =
        m_AfterOpaqueFilters.empty() || (m_FinalFilters.empty() && !keep) || (afterCopy && !keep);
    return texture0 ? m_Texture0 : m_Texture1;
}

// The first source of a chain. The after-opaque chain reads the scene in texture 0. The final chain
// reads texture 1 when the after-opaque filters wrote there: they did unless the scene was copied to
// the screen (rendered) or nothing after them needed it kept.
RenderTexture* ImageFilters::ChainSource(bool keep, bool afterOpaque, bool rendered) const
{
    if (afterOpaque || m_AfterOpaqueFilters.empty() || (m_FinalFilters.empty() && !keep))
        return m_Texture0;
    return !rendered || keep ? m_Texture1 : m_Texture0;
}

void ImageFilters::DoRender(RenderTexture* target, bool keep, bool afterOpaque, bool rendered, bool toLDR,
                            const RectInt* targetRect)
{
    if (!RenderTexture::IsEnabled() || GetRenderTexturePoolPtr() == nullptr)
        return;
    // The fallback result, which stands if no filter runs and nothing is copied.
    m_CurrentAfterFilters = RenderTexture::GetActive();
    RenderTexture* source = ChainSource(keep, afterOpaque, rendered);
    // Sends the after-opaque output to texture 1, where ChainSource makes the final chain look for
    // it; the two conditions must be changed together. The rectangle belongs to the caller's
    // target, so it is dropped.
    if (afterOpaque && ((!m_FinalFilters.empty() && !rendered) || keep))
    {
        target = m_Texture1;
        targetRect = nullptr;
    }
    s_ImageFilterChain.hasFinalRect = target != nullptr && targetRect != nullptr;
    if (s_ImageFilterChain.hasFinalRect)
        s_ImageFilterChain.finalRect = *targetRect;

    // A callback may enable, disable or destroy effects, which changes the live list: the chain runs the
    // list as it was when it started, and an entry removed meanwhile is passed over (its component may be
    // gone). What was added waits for the next render.
    const Filters& live = afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    const Filters filters(live);
    s_ImageFilterChain.finalTarget = target;
    s_ImageFilterChain.currentSource = source;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // True while the chain still has a change to low dynamic range ahead of it; until then new
    // temporaries are HDR.
    bool pendingLDR = toLDR;
    RenderTexture* spare = nullptr;
    for (size_t i = 0; i < filters.size(); ++i)
    {
        const ImageFilter& filter = filters[i];
        const bool last = i + 1 == filters.size();
        if (!Contains(live, filter))
        {
            // The image still reaches the target when the last one is gone.
            if (last)
                GraphicsBlit(source, target, GetBlitCopyMaterial(), -1, true);
            continue;
        }
        RenderTexture* destination = target;
        if (!last)
        {
            if (filter.transformsToLDR && pendingLDR)
            {
                // The spare left by earlier filters is HDR and can't take this filter's output, so
                // it is exchanged. A null spare stays null, and the block below then makes a low
                // dynamic range one.
                spare = SwitchToLDR(spare, linear);
                pendingLDR = false;
            }
            // Allocated once and then reused by the swap. With three filters and no range change:
            // texture 0 to the temporary, the temporary to texture 0, texture 0 to the target.
            if (spare == nullptr)
            {
                spare = GetRenderTexturePool().GetTemporary(
                    -1, -1, kDepthFormatNone, pendingLDR ? kRTFormatDefaultHDR : kRTFormatDefault, 0,
                    linear && !pendingLDR ? kTempBufferSRGB : kTempBufferLinear);
            }
            destination = spare;
        }
        s_ImageFilterChain.currentSource = source;
        // Raised only around the callback, so that DoRender's own copies don't bind the scene's
        // depth.
        s_ImageFilterChain.insideCallback = true;
        filter.callback(filter.component, source, destination);
        s_ImageFilterChain.insideCallback = false;

        // Once the chain has gone low dynamic range, the HDR texture it left is not read again.
        if (filter.transformsToLDR && toLDR && !pendingLDR)
        {
            // ReleaseTexture also clears the matching member, so the cleanup at the end can't
            // release it twice. The null source becomes a null spare, which makes the next step
            // allocate a fresh one.
            ReleaseTexture(source);
            source = nullptr;
        }
        if (source != nullptr)
            source->CorrectVerticalTexelSize(true);
        if (last)
            break;
        // The texture just read becomes the next filter's destination, and the one just written
        // its source.
        spare = source;
        source = destination;
    }

    bool copied = false;
    // With keep set and no final filters, the image sits in a working texture and no callback
    // would carry it to the target, so it is copied here.
    if (!afterOpaque && keep && m_FinalFilters.empty() && source != nullptr)
    {
        GraphicsBlit(source, target, GetBlitCopyMaterial(), -1, true);
        copied = true;
    }
    if (!filters.empty() || copied)
        m_CurrentAfterFilters = target;

    // The working textures are left out because an after-opaque call must leave them for the final
    // chain.
    for (RenderTexture* texture : {source, spare})
        if (texture != nullptr && texture != m_Texture0 && texture != m_Texture1)
            GetRenderTexturePool().ReleaseTemporary(texture);
    if (!afterOpaque)
    {
        // Texture 1 is about to go back to the pool, so it must not stay recorded as the result.
        if (m_CurrentAfterFilters == m_Texture1)
            m_CurrentAfterFilters = nullptr;
        // Copied first, because ReleaseTexture clears the members as it goes.
        RenderTexture* kept[2] = {m_Texture0, m_Texture1};
        for (RenderTexture* texture : kept)
            ReleaseTexture(texture);
    }
    // Left set, these would make a later blit to the same texture look like part of this chain.
    s_ImageFilterChain.finalTarget = nullptr;
    s_ImageFilterChain.currentSource = nullptr;
    s_ImageFilterChain.hasFinalRect = false;
    // The blits set sRGB writes to suit their target; turning them off keeps that from reaching
    // later draws.
    GetGfxDevice().SetSRGBWrite(false);
}

RenderTexture* ImageFilters::SwitchToLDR(RenderTexture* texture, bool linear)
{
    if (texture == nullptr)
        return nullptr;
    RenderTexture* ldr = GetFullScreenFilterTexture(kDepthFormatNone, false, linear);
    // Noted before the release, which clears the members. The replacement goes into the same
    // member so that the final cleanup finds it; one that was in neither is held only by the
    // caller as its spare.
    const bool wasTexture0 = texture == m_Texture0;
    const bool wasTexture1 = texture == m_Texture1;
    ReleaseTexture(texture);
    if (wasTexture0)
        m_Texture0 = ldr;
    if (wasTexture1)
        m_Texture1 = ldr;
    return ldr;
}

void ImageFilters::ReleaseTexture(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    GetRenderTexturePool().ReleaseTemporary(texture);
    // Clearing the member turns a later release of it into a no-op.
    if (texture == m_Texture0)
        m_Texture0 = nullptr;
    if (texture == m_Texture1)
        m_Texture1 = nullptr;
}
