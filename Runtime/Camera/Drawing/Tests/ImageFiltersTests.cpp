// Image filter lists: kept in the order of the filters' components, equal positions in the order of
// adding, the after-opaque ones apart, and removal by component and callback. Their chain on the
// recording device: textures from texture to texture, the target texture's table, the switch from HDR
// to LDR, and nothing without usable render textures.
#include "Runtime/Camera/Drawing/ImageFilters.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Both do nothing, since only their addresses matter: an entry is identified by its component
// together with its callback.
void FilterA(Object*, RenderTexture*, RenderTexture*) {}
void FilterB(Object*, RenderTexture*, RenderTexture*) {}

// Reduces a list to its components, so that one expectation compares both its length and its whole
// order.
std::vector<Object*> Components(const ImageFilters::Filters& filters)
{
    std::vector<Object*> components;
    for (const ImageFilter& filter : filters)
        components.push_back(filter.component);
    return components;
}
} // namespace

TEST(ImageFiltersTest, FiltersRunInComponentOrder)
{
    InitializeObjectModelForTests();
    ScopedGameObjects objects;
    GameObject& gameObject = objects.Make("Camera").GetGameObject();
    // Three components after the transform: positions 1, 2 and 3.
    Object* first = AddComponent(gameObject, ClassID(Skybox));
    Object* second = AddComponent(gameObject, ClassID(Skybox));
    Object* third = AddComponent(gameObject, ClassID(Skybox));

    ImageFilters filters;
    // The braces give component, callback, the to-LDR flag and the after-opaque flag. The adding
    // order is scrambled on purpose: a list that merely appended would hold third, first, third,
    // second instead of first, second, third, third.
    filters.AddImageFilter({third, &FilterA, 0, 0});
    filters.AddImageFilter({first, &FilterA, 0, 0});
    filters.AddImageFilter({third, &FilterB, 0, 0});
    filters.AddImageFilter({second, &FilterA, 0, 1});
    filters.AddImageFilter({second, &FilterB, 0, 0});
    EXPECT_EQ(Components(filters.GetFinalFilters()), (std::vector<Object*>{first, second, third, third}));
    EXPECT_EQ(filters.GetFinalFilters()[2].callback, &FilterA); // equal positions: order of adding
    // The entry with the after-opaque flag appears here and not among the final ones, although its
    // component also has a final filter.
    EXPECT_EQ(Components(filters.GetAfterOpaqueFilters()), (std::vector<Object*>{second}));

    // Now third has FilterA, FilterB and FilterA again. One removal has to take both FilterA
    // entries and not stop at the first match: five entries become three, and FilterB moves up to
    // index 2.
    filters.AddImageFilter({third, &FilterA, 0, 0});
    filters.RemoveImageFilter(third, &FilterA);
    EXPECT_EQ(Components(filters.GetFinalFilters()), (std::vector<Object*>{first, second, third}));
    EXPECT_EQ(filters.GetFinalFilters()[2].callback, &FilterB);
    // The same call also reaches the after-opaque list; the caller does not say which of the two
    // lists holds the entry.
    filters.RemoveImageFilter(second, &FilterA);
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
}

// ---- The chain: textures from Prepare, sources and destinations, LDR switching, releases ------------------
namespace
{
// One call of a recording filter. The chain state is kept by value because it only describes the
// moment of the call: once the chain has ended, insideCallback is false again.
struct FilterCall
{
    Object* component;
    RenderTexture* source;
    RenderTexture* destination;
    ImageFilterChainState chain;
};
// A filter callback is a plain function without user data, so its records need a place outside the
// fixture. The list outlives each test, which is why SetUp empties it. References to it stay live
// and see later calls and clears.
std::vector<FilterCall>& FilterCalls()
{
    static std::vector<FilterCall> s_Calls;
    return s_Calls;
}
// Draws nothing, so the tests check which textures are passed along and not their pixels.
void RecordingFilter(Object* component, RenderTexture* source, RenderTexture* destination)
{
    FilterCalls().push_back({component, source, destination, GetImageFilterChainState()});
}
// Gives the camera size that the chain's textures are made from; it matches the 64 by 32 target
// taken in SetUp.
bool FilterTestCameraSize(float& width, float& height)
{
    width = 64.0f;
    height = 32.0f;
    return true;
}

class ImageFilterChainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        SetGfxDevice(&m_Device);
        // The caps are global, so they are copied before being changed and put back in TearDown.
        // The flag has to be on because Prepare makes no texture without it.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasRenderToTexture = true;
        InitializeRenderTexturePool();
        SetCurrentCameraPixelSizeFunction(&FilterTestCameraSize);
        m_GameObject = &m_Objects.Make("Camera").GetGameObject();
        FilterCalls().clear();
        // Stays taken from the pool for the whole test, so the pool cannot hand the same texture
        // to the chain as a temporary, and a destination equal to m_Target really is the target.
        m_Target = GetRenderTexturePool().GetTemporary(64, 32, 0, kRTFormatARGB32, 0, 0);
    }
    void TearDown() override
    {
        // The order matters: the target goes back while the pool exists, the pool's textures are
        // destroyed before the pool itself, and the device is unset only after that.
        GetRenderTexturePool().ReleaseTemporary(m_Target);
        GetRenderTexturePool().DestroyAll();
        CleanupRenderTexturePool();
        SetCurrentCameraPixelSizeFunction(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        SetGfxDevice(nullptr);
    }
    // A filter on a new component of the camera's game object (so filters run in the order made).
    ImageFilter Filter(bool transformsToLDR, bool afterOpaque)
    {
        return {AddComponent(*m_GameObject, ClassID(Skybox)), &RecordingFilter, UInt8(transformsToLDR),
                UInt8(afterOpaque)};
    }
    // A texture is back in the pool when the pool refuses to take it again.
    static bool IsReleased(RenderTexture* texture)
    {
        // The probe changes what it asks about: a texture still taken gives false but is released
        // by the question, so a second probe of it would give true. Ask once for each texture.
        LogListenerCapture log;
        GetRenderTexturePool().ReleaseTemporary(texture);
        return log.Contains("Attempting to release RenderTexture that were not gotten as a temp buffer");
    }

    RecordingGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
    ScopedGameObjects m_Objects;
    GameObject* m_GameObject = nullptr;
    RenderTexture* m_Target = nullptr;
};
} // namespace

TEST_F(ImageFilterChainTest, EachFilterReadsThePreviousOnesOutputAndTheLastWritesTheTarget)
{
    ImageFilters filters;
    // Declarators of one declaration are evaluated from left to right, so the components are made
    // in this order. Adding them as third, first, second then shows that the chain follows
    // component positions.
    const ImageFilter first = Filter(false, false), second = Filter(false, false),
                      third = Filter(false, false);
    filters.AddImageFilter(third);
    filters.AddImageFilter(first);
    filters.AddImageFilter(second);
    filters.Prepare(false, false);
    // Taken before DoRender, which gives texture 0 back and leaves GetTexture0 null.
    RenderTexture* scene = filters.GetTexture0();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetDataWidth(), 64);
    EXPECT_NE(scene->GetDepthFormat(), 0);

    filters.DoRender(m_Target, false, false, false, false);

    const std::vector<FilterCall>& calls = FilterCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].component, first.component);
    EXPECT_EQ(calls[1].component, second.component);
    EXPECT_EQ(calls[2].component, third.component);
    EXPECT_EQ(calls[0].source, scene);
    // The path expected for three filters is scene to temporary, temporary to scene, scene to
    // target. Two textures are enough because they swap roles after each filter, and a filter
    // never gets the texture it reads as the one to write.
    for (size_t i = 0; i < calls.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(calls[i].destination, nullptr);
        EXPECT_NE(calls[i].destination, calls[i].source);
        if (i > 0)
        {
            EXPECT_EQ(calls[i].source, calls[i - 1].destination);
        }
        EXPECT_TRUE(calls[i].chain.insideCallback);
        EXPECT_EQ(calls[i].chain.currentSource, calls[i].source);
        // The final target is known from the first call on, although only the last call writes to
        // it.
        EXPECT_EQ(calls[i].chain.finalTarget, m_Target);
    }
    EXPECT_EQ(calls[2].destination, m_Target);
    EXPECT_EQ(calls[1].destination, scene); // the spare: texture 0 is reused once read
    EXPECT_FALSE(GetImageFilterChainState().insideCallback);
    EXPECT_EQ(filters.GetCurrentAfterFilters(), m_Target);
    // The final pass gives back its temporary and both kept textures.
    EXPECT_EQ(filters.GetTexture0(), nullptr);
    EXPECT_TRUE(IsReleased(calls[0].destination));
    EXPECT_TRUE(IsReleased(scene));
}

TEST_F(ImageFilterChainTest, TargetTextureFollowsTheListsAndFlags)
{
    // The first two flags say which lists get a filter, the other two are the arguments of
    // GetTargetTexture, and the last field is the expected texture. The rows fit one rule: without
    // after-opaque filters it is texture 0; with them it is texture 1 if keep is set, or if there
    // are final filters and afterCopy is not set. So {true, true, false, true} gives 0, and
    // setting keep as well gives 1.
    struct Case
    {
        bool afterOpaque, final, keep, afterCopy;
        int texture;
    };
    const Case cases[] = {
        {false, true, true, false, 0}, {true, false, false, false, 0}, {true, false, true, false, 1},
        {true, true, false, false, 1}, {true, true, false, true, 0},   {true, true, true, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.afterOpaque << c.final << c.keep << c.afterCopy);
        ImageFilters filters;
        if (c.afterOpaque)
            filters.AddImageFilter(Filter(false, true));
        if (c.final)
            filters.AddImageFilter(Filter(false, false));
        filters.Prepare(false, false);
        RenderTexture* texture0 = filters.GetTexture0();
        RenderTexture* chosen = filters.GetTargetTexture(c.keep, c.afterCopy);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen == texture0, c.texture == 0);
        // Only texture 0 has a depth buffer, so this tells the two textures apart by a property
        // and not just by pointer.
        EXPECT_EQ(chosen->GetDepthFormat() != 0, c.texture == 0);
        // Finishes the row with the same keep flag, so that its textures are handed back before
        // the next row prepares its own.
        filters.DoRender(m_Target, c.keep, false, false, false);
    }
}

TEST_F(ImageFilterChainTest, HDRChainSwitchesToLDROnceAtTheFirstLDRFilter)
{
    ImageFilters filters;
    // Filter 0 stays in HDR. Filter 1 is the first to turn the image into LDR, so its destination
    // is already LDR. Filter 2 has the flag too but finds nothing left to switch, and filter 3,
    // without the flag, does not bring HDR back.
    for (bool ldr : {false, true, true, false})
        filters.AddImageFilter(Filter(ldr, false));
    filters.Prepare(false, true);
    const int hdr = m_Device.GetDefaultHDRRTFormat();
    const int ldr = m_Device.GetDefaultRTFormat();
    ASSERT_NE(filters.GetTexture0(), nullptr);
    EXPECT_EQ(filters.GetTexture0()->GetColorFormat(), hdr);

    filters.DoRender(m_Target, false, false, false, true);

    const std::vector<FilterCall>& calls = FilterCalls();
    ASSERT_EQ(calls.size(), 4u);
    const int formats[3] = {hdr, ldr, ldr}; // the destinations before the target
    // The chain has already released these textures; reading their formats relies on the pool
    // keeping released textures alive until TearDown destroys them.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(calls[i].destination->GetColorFormat(), formats[i]) << i;
    EXPECT_EQ(calls[3].destination, m_Target);
    // Every texture the chain took is back in the pool.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IsReleased(calls[i].destination)) << i;
}

TEST_F(ImageFilterChainTest, NothingWithoutUsableRenderTextures)
{
    ImageFilters filters;
    filters.AddImageFilter(Filter(false, false));
    // Switched off only now, because SetUp has already taken the target texture; TearDown restores
    // the saved caps.
    GetGraphicsCaps().hasRenderToTexture = false;
    LogListenerCapture log;
    filters.Prepare(false, false);
    // Prepared twice, as in two frames, because the error must be logged once and not with every
    // frame.
    filters.Prepare(false, false);
    int errors = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        errors += entry.text.find("can't use image filters (npot-RT are not supported or RT are disabled "
                                  "completely)") != std::string::npos;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(filters.GetTexture0(), nullptr);
    // DoRender must still be callable after Prepare made nothing: it runs no filter instead of
    // passing on a null source.
    filters.DoRender(m_Target, false, false, false, false);
    EXPECT_TRUE(FilterCalls().empty());
}

// A filter that changes the lists from its callback (as a script enabling, disabling or destroying
// effects does): the running chain goes on as it started, without the removed entries, and the changes
// show in the next render.
namespace
{
// Changes for ChangingFilter to make. They travel through a global because the callback gets
// nothing but its component and two textures.
struct ListChange
{
    ImageFilters* filters = nullptr;
    std::vector<ImageFilter> removed;
    std::vector<ImageFilter> added;
};
ListChange s_ListChange;

void ChangingFilter(Object* component, RenderTexture* source, RenderTexture* destination)
{
    RecordingFilter(component, source, destination);
    for (const ImageFilter& filter : s_ListChange.removed)
        s_ListChange.filters->RemoveImageFilter(filter.component, filter.callback);
    for (const ImageFilter& filter : s_ListChange.added)
        s_ListChange.filters->AddImageFilter(filter);
    // Emptied only after both loops, which walk its vectors. Later calls then change nothing, and
    // the pointer to the test's local lists is dropped.
    s_ListChange = ListChange();
}

std::vector<Object*> CalledComponents()
{
    std::vector<Object*> components;
    for (const FilterCall& call : FilterCalls())
        components.push_back(call.component);
    return components;
}
} // namespace

TEST_F(ImageFilterChainTest, ListsChangedByACallbackHoldFromTheNextRender)
{
    ImageFilters filters;
    ImageFilter changing = Filter(false, false);
    changing.callback = &ChangingFilter;
    const ImageFilter removed = Filter(false, false), kept = Filter(false, false);
    for (const ImageFilter& filter : {changing, removed, kept})
        filters.AddImageFilter(filter);
    s_ListChange.filters = &filters;
    // The callback removes its own entry, which is running, and the next one, which has not run
    // yet.
    s_ListChange.removed = {changing, removed};
    // Enough new entries that the list grows its storage while the chain runs.
    for (int i = 0; i < 16; ++i)
        s_ListChange.added.push_back(Filter(false, false));
    // Copied because the callback empties s_ListChange, and the second render is checked against
    // these entries.
    const std::vector<ImageFilter> added = s_ListChange.added;

    filters.Prepare(false, false);
    filters.DoRender(m_Target, false, false, false, false);
    // The chain began with three entries. The removed one is skipped although it was still due,
    // and none of the 16 new ones joins, so kept reads the output of changing and, as the last,
    // writes the target.
    ASSERT_EQ(CalledComponents(), (std::vector<Object*>{changing.component, kept.component}));
    EXPECT_EQ(FilterCalls()[1].source, FilterCalls()[0].destination);
    EXPECT_EQ(FilterCalls()[1].destination, m_Target);

    FilterCalls().clear();
    filters.Prepare(false, false);
    filters.DoRender(m_Target, false, false, false, false);
    // The next render has 17 calls: kept comes first because its component is older than the added
    // ones, which follow in the order they were made.
    std::vector<Object*> next{kept.component};
    for (const ImageFilter& filter : added)
        next.push_back(filter.component);
    EXPECT_EQ(CalledComponents(), next);
    EXPECT_EQ(FilterCalls().back().destination, m_Target);
}
