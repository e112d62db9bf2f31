// The render state objects on Wine: what the objects' descriptions say and which objects the context
// holds after a draw's Apply calls (read back with the context's getters).
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d11/D3D11RenderState.h"
#include "Runtime/GfxDevice/d3d11/Portable/FixedFunctionD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"

#include <cstring>
#include <string>

namespace
{
// The bound blend object and its description. The pointer serves identity checks, because its
// reference has already been given back; with nothing bound, it is null and the description stays
// zeroed.
struct BoundBlend
{
    ID3D11BlendState* object = nullptr;
    D3D11_BLEND_DESC description = {};
};

// The context's getter adds a reference to the object it returns, so the helper releases it once
// the description is copied. The caller gets a pointer it does not own, which stays valid while
// the context or the render state still holds the object.
BoundBlend GetBoundBlend()
{
    BoundBlend bound;
    FLOAT factor[4];
    UINT sampleMask = 0;
    GetD3D11Context()->OMGetBlendState(&bound.object, factor, &sampleMask);
    // Each read of the blend state also checks the sample mask: SetBlendState has to send all
    // ones, just as SetUp does, or samples would be masked out.
    EXPECT_EQ(0xFFFFFFFFu, sampleMask);
    if (bound.object != nullptr)
    {
        bound.object->GetDesc(&bound.description);
        bound.object->Release();
    }
    return bound;
}

// Returns the bound object without a reference for the caller to release. The stencil reference is
// written even when no object is bound, but the description is then left as the caller passed it.
ID3D11DepthStencilState* GetBoundDepthStencil(UINT& reference,
                                              D3D11_DEPTH_STENCIL_DESC* description = nullptr)
{
    ID3D11DepthStencilState* object = nullptr;
    GetD3D11Context()->OMGetDepthStencilState(&object, &reference);
    if (object != nullptr)
    {
        if (description != nullptr)
            object->GetDesc(description);
        object->Release();
    }
    return object;
}

// Works like the depth-stencil helper: the pointer is for comparison, and a null result leaves the
// description untouched. A test that reuses a description therefore has to know that an object is
// bound.
ID3D11RasterizerState* GetBoundRaster(D3D11_RASTERIZER_DESC* description = nullptr)
{
    ID3D11RasterizerState* object = nullptr;
    GetD3D11Context()->RSGetState(&object);
    if (object != nullptr)
    {
        if (description != nullptr)
            object->GetDesc(description);
        object->Release();
    }
    return object;
}

// Sets the four factors; operations, write mask, alpha test and alpha to coverage keep the
// defaults of GfxBlendState.
GfxBlendState MakeBlend(BlendMode src, BlendMode dst, BlendMode srcAlpha, BlendMode dstAlpha)
{
    GfxBlendState state;
    state.srcBlend = src;
    state.dstBlend = dst;
    state.srcBlendAlpha = srcAlpha;
    state.dstBlendAlpha = dstAlpha;
    return state;
}

// Gives each test a fresh render state on the shared context. The tests reach its results three
// ways: through the returned objects, through the context's getters, and through the
// fixed-function state and shader parameters it writes to.
class D3D11RenderStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the calls below already use the context.
        EnsureD3D11TestContext();
        // The caps are global and some tests lower the feature level or switch off separate alpha
        // blending. TearDown puts this copy back so that the next test does not inherit them.
        savedCaps = GetGraphicsCaps();
        // Start from the context's defaults, so that each test sees only what it set.
        GetD3D11Context()->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
        GetD3D11Context()->OMSetDepthStencilState(nullptr, 0);
        GetD3D11Context()->RSSetState(nullptr);
    }
    void TearDown() override
    {
        // Lets the state objects go while the rest of the fixture is still alive. One that is
        // still bound is kept alive by the context's own reference until something else is bound.
        states.Release();
        GetGraphicsCaps() = savedCaps;
    }

    GraphicsCaps savedCaps;
    FixedFunctionStateD3D11 ffState;
    BuiltinShaderParamValues builtins;
    // Has to stay below the two members it is built from: members are constructed in declaration
    // order and destroyed in reverse, so both outlive it.
    D3D11RenderState states{ffState, builtins};
};

// Creation is a lookup by the raw bytes of the description: equal bytes return the same pointer,
// and one differing byte makes a new entry, even if that byte has no meaning for blending.
TEST_F(D3D11RenderStateTest, EqualBlendDescriptionsShareAnObjectAPaddingByteDoesNot)
{
    const GfxBlendState alpha =
        MakeBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    const DeviceBlendStateD3D11* first = states.CreateBlendState(alpha);
    const DeviceBlendStateD3D11* second = states.CreateBlendState(alpha);
    EXPECT_EQ(first, second);
    ASSERT_NE(nullptr, first->deviceState);
    // The entry keeps a copy of its source description that matches byte for byte, padding
    // included.
    EXPECT_EQ(0, std::memcmp(&alpha, &first->sourceState, sizeof(GfxBlendState)));

    // The three bytes behind the alpha-to-coverage flag are padding, and still part of the key.
    static_assert(sizeof(GfxBlendState) == 36, "the blend description is 36 bytes");
    GfxBlendState padded = alpha;
    // Index 35 is the last of the 36 bytes, so no named field changes and the two descriptions
    // still ask for the same blending.
    reinterpret_cast<UInt8*>(&padded)[35] = 1;
    const DeviceBlendStateD3D11* third = states.CreateBlendState(padded);
    EXPECT_NE(first, third);
    // An entry handed out earlier must survive later insertions, because callers hold on to the
    // pointer.
    EXPECT_NE(first->deviceState, nullptr);
    EXPECT_EQ(states.CreateBlendState(padded), third);
}

TEST_F(D3D11RenderStateTest, BlendDescriptionsTranslate)
{
    // Translation depends on the caps at the moment of creation, so they are fixed here before the
    // first object is made, whatever the device running the test reports.
    GetGraphicsCaps().featureLevelIndex = 5;
    GetGraphicsCaps().hasSeparateAlphaBlend = true;

    // Opaque: blending off, named by Direct3D's one (2) and zero (1).
    const DeviceBlendStateD3D11* opaque = states.CreateBlendState(GfxBlendState());
    D3D11_BLEND_DESC description = {};
    opaque->deviceState->GetDesc(&description);
    EXPECT_FALSE(description.RenderTarget[0].BlendEnable);
    EXPECT_FALSE(description.IndependentBlendEnable);
    EXPECT_EQ(D3D11_COLOR_WRITE_ENABLE_ALL, description.RenderTarget[0].RenderTargetWriteMask);
    EXPECT_EQ("BlendState-2-1", GetD3D11DebugName(opaque->deviceState));

    // Colour factors on the alpha side become alpha factors; operations do not decide blending.
    GfxBlendState colors =
        MakeBlend(kBlendDstColor, kBlendOneMinusSrcColor, kBlendSrcColor, kBlendOneMinusDstColor);
    colors.blendOp = kBlendOpRevSub;
    colors.blendOpAlpha = kBlendOpMax;
    // The two channels are not neighbours in the mask, so a shifted or reversed translation would
    // show.
    colors.renderTargetWriteMask = kColorWriteR | kColorWriteA;
    colors.alphaToMask = true;
    states.CreateBlendState(colors)->deviceState->GetDesc(&description);
    const D3D11_RENDER_TARGET_BLEND_DESC& target = description.RenderTarget[0];
    // Blending is on because the factors differ from one and zero. Direct3D does not accept colour
    // factors in the alpha slots, which is why source colour has to arrive there as source alpha.
    EXPECT_TRUE(target.BlendEnable);
    EXPECT_EQ(D3D11_BLEND_DEST_COLOR, target.SrcBlend);
    EXPECT_EQ(D3D11_BLEND_INV_SRC_COLOR, target.DestBlend);
    EXPECT_EQ(D3D11_BLEND_SRC_ALPHA, target.SrcBlendAlpha);
    EXPECT_EQ(D3D11_BLEND_INV_DEST_ALPHA, target.DestBlendAlpha);
    EXPECT_EQ(D3D11_BLEND_OP_REV_SUBTRACT, target.BlendOp);
    EXPECT_EQ(D3D11_BLEND_OP_MAX, target.BlendOpAlpha);
    EXPECT_EQ(D3D11_COLOR_WRITE_ENABLE_RED | D3D11_COLOR_WRITE_ENABLE_ALPHA, target.RenderTargetWriteMask);
    EXPECT_TRUE(description.AlphaToCoverageEnable);
    EXPECT_TRUE(description.IndependentBlendEnable);
    // Every target blends alike even with independent blending on.
    EXPECT_EQ(0, std::memcmp(&description.RenderTarget[0], &description.RenderTarget[7], sizeof(target)));

    // Equal colour and alpha sides: no independent blending; one/zero with another operation stays off.
    GfxBlendState sameSides = GfxBlendState();
    sameSides.blendOp = sameSides.blendOpAlpha = kBlendOpMin;
    sameSides.renderTargetWriteMask = kColorWriteG | kColorWriteB;
    states.CreateBlendState(sameSides)->deviceState->GetDesc(&description);
    EXPECT_FALSE(description.IndependentBlendEnable);
    EXPECT_FALSE(description.RenderTarget[0].BlendEnable);
    // The write mask must come through even when blending is off, since it limits the output of
    // opaque draws too.
    EXPECT_EQ(D3D11_COLOR_WRITE_ENABLE_GREEN | D3D11_COLOR_WRITE_ENABLE_BLUE,
              description.RenderTarget[0].RenderTargetWriteMask);

    // Below 10.0 no alpha to coverage; without separate alpha no independent blending.
    GetGraphicsCaps().featureLevelIndex = 2;
    GetGraphicsCaps().hasSeparateAlphaBlend = false;
    // An unchanged description would find the entry made above, with alpha to coverage and
    // independent blending already on. A new source factor forces a translation under the lowered
    // caps.
    colors.srcBlend = kBlendOne; // another description, made under these caps
    states.CreateBlendState(colors)->deviceState->GetDesc(&description);
    EXPECT_FALSE(description.AlphaToCoverageEnable);
    EXPECT_FALSE(description.IndependentBlendEnable);
}

// Setting a blend state has two halves. The device object is sent when it differs from the last
// one, while the alpha test function and reference are written on each call, since the reference
// can change under the same state.
TEST_F(D3D11RenderStateTest, SetBlendStateSetsChangesAndAlwaysFeedsTheAlphaTest)
{
    GfxBlendState tested = MakeBlend(kBlendSrcAlpha, kBlendOne, kBlendSrcAlpha, kBlendOne);
    tested.alphaTest = kFuncGreater;
    const DeviceBlendStateD3D11* blend = states.CreateBlendState(tested);
    states.SetBlendState(blend, 0.25f);
    EXPECT_EQ(blend->deviceState, GetBoundBlend().object);
    EXPECT_EQ(int(kFuncGreater), ffState.alphaTestFunction);
    // The reference is copied into all four components of the shader vector, so a shader may read
    // it from any of them.
    for (int component = 0; component < 4; ++component)
        EXPECT_EQ(0.25f, builtins.GetVectorParam(kShaderVecFFAlphaTestReference)[component]);

    // The same state again is not sent, but its reference is taken.
    GetD3D11Context()->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    // Cleared by hand, like the context's blend state above, so that the checks can tell a fresh
    // write from a leftover value.
    ffState.alphaTestFunction = 0;
    states.SetBlendState(blend, 0.5f);
    EXPECT_EQ(nullptr, GetBoundBlend().object);
    EXPECT_EQ(int(kFuncGreater), ffState.alphaTestFunction);
    EXPECT_EQ(0.5f, builtins.GetVectorParam(kShaderVecFFAlphaTestReference)[3]);

    // New render targets forget it, and so does invalidation.
    states.ForgetBlendState();
    // The context still holds null from the clearing above, so finding the object bound again
    // proves that it was sent.
    states.SetBlendState(blend, 0.5f);
    EXPECT_EQ(blend->deviceState, GetBoundBlend().object);
    GetD3D11Context()->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    states.Invalidate();
    states.SetBlendState(blend, 0.5f);
    EXPECT_EQ(blend->deviceState, GetBoundBlend().object);
}

// Depth and stencil states are set apart but combined into one Direct3D object, looked up by both
// descriptions together. With no stencil state set, the stencil half of the key is zero bytes.
TEST_F(D3D11RenderStateTest, DepthWithoutStencilKeysZeroStencilBytes)
{
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncLEqual;
    states.SetDepthState(states.CreateDepthState(depth));
    states.ApplyDepthStencilState();
    // Starts at a value the test never sets, so the zero expected below must come from the
    // context.
    UINT reference = 99;
    D3D11_DEPTH_STENCIL_DESC description = {};
    ID3D11DepthStencilState* depthOnly = GetBoundDepthStencil(reference, &description);
    ASSERT_NE(nullptr, depthOnly);
    EXPECT_TRUE(description.DepthEnable);
    EXPECT_EQ(D3D11_DEPTH_WRITE_MASK_ZERO, description.DepthWriteMask);
    EXPECT_EQ(D3D11_COMPARISON_LESS_EQUAL, description.DepthFunc);
    EXPECT_FALSE(description.StencilEnable);
    EXPECT_EQ(0u, reference);
    // The name holds the depth write flag, 0, and then the comparison, where 4 is Direct3D's
    // less-or-equal.
    EXPECT_EQ("DepthStencilState-0-4", GetD3D11DebugName(depthOnly));

    // A stencil description of zero bytes is the same key, and so the same object.
    GfxStencilState zero;
    // Clearing the memory, rather than relying on the constructor, makes each byte zero, padding
    // and fields with non-zero defaults included. The key compares bytes, so this is what it takes
    // to match.
    std::memset(static_cast<void*>(&zero), 0, sizeof(zero));
    states.SetStencilState(states.CreateStencilState(zero), 0);
    states.ApplyDepthStencilState();
    EXPECT_EQ(depthOnly, GetBoundDepthStencil(reference));
    // Two stencil inputs, none and all zero, have produced a single object.
    EXPECT_EQ(1, states.GetDepthStencilObjectCount());

    // A real stencil state makes another object with its values.
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    // The two masks, and the front and back settings below, differ from each other so that swapped
    // fields would fail.
    stencil.readMask = 0x0F;
    stencil.writeMask = 0xF0;
    stencil.stencilFuncFront = kFuncEqual;
    stencil.stencilFailOpFront = kStencilOpZero;
    stencil.stencilZFailOpFront = kStencilOpIncrWrap;
    stencil.stencilPassOpFront = kStencilOpReplace;
    stencil.stencilFuncBack = kFuncNotEqual;
    stencil.stencilPassOpBack = kStencilOpDecrWrap;
    states.SetStencilState(states.CreateStencilState(stencil), 3);
    states.ApplyDepthStencilState();
    ID3D11DepthStencilState* withStencil = GetBoundDepthStencil(reference, &description);
    EXPECT_NE(depthOnly, withStencil);
    EXPECT_EQ(3u, reference);
    EXPECT_TRUE(description.StencilEnable);
    EXPECT_EQ(0x0F, description.StencilReadMask);
    EXPECT_EQ(0xF0, description.StencilWriteMask);
    EXPECT_EQ(D3D11_COMPARISON_EQUAL, description.FrontFace.StencilFunc);
    EXPECT_EQ(D3D11_STENCIL_OP_ZERO, description.FrontFace.StencilFailOp);
    // Direct3D's plain increment and decrement wrap around; the saturating variants clamp. The
    // wrapping operations therefore map to the plain ones.
    EXPECT_EQ(D3D11_STENCIL_OP_INCR, description.FrontFace.StencilDepthFailOp);
    EXPECT_EQ(D3D11_STENCIL_OP_REPLACE, description.FrontFace.StencilPassOp);
    EXPECT_EQ(D3D11_COMPARISON_NOT_EQUAL, description.BackFace.StencilFunc);
    EXPECT_EQ(D3D11_STENCIL_OP_DECR, description.BackFace.StencilPassOp);
    // The back fail operation was never assigned, so this checks that the default, keep, comes
    // through.
    EXPECT_EQ(D3D11_STENCIL_OP_KEEP, description.BackFace.StencilFailOp);
}

// The reference is not part of the object, but Direct3D takes both in one call. A change of the
// reference alone must therefore send the same object again, without creating another.
TEST_F(D3D11RenderStateTest, ANewStencilReferenceSetsTheSameObjectAgain)
{
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    const DeviceStencilStateD3D11* state = states.CreateStencilState(stencil);
    states.SetDepthState(states.CreateDepthState(GfxDepthState()));
    states.SetStencilState(state, 1);
    states.ApplyDepthStencilState();
    UINT reference = 0;
    ID3D11DepthStencilState* object = GetBoundDepthStencil(reference);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(1u, reference);

    // Nothing changed: nothing is sent (the context's state, set by hand, stays).
    GetD3D11Context()->OMSetDepthStencilState(nullptr, 0);
    states.SetStencilState(state, 1);
    states.ApplyDepthStencilState();
    EXPECT_EQ(nullptr, GetBoundDepthStencil(reference));

    states.SetStencilState(state, 7);
    states.ApplyDepthStencilState();
    EXPECT_EQ(object, GetBoundDepthStencil(reference));
    EXPECT_EQ(7u, reference);
    // References 1 and 7 have shared one object; a reference in the key would have made two.
    EXPECT_EQ(1, states.GetDepthStencilObjectCount());

    // A null state keeps the current one but still brings its reference.
    states.SetStencilState(nullptr, 9);
    states.ApplyDepthStencilState();
    EXPECT_EQ(object, GetBoundDepthStencil(reference));
    EXPECT_EQ(9u, reference);

    // Invalidation makes the next draw set it again.
    GetD3D11Context()->OMSetDepthStencilState(nullptr, 0);
    states.Invalidate();
    // No setter is called after the invalidation, yet the object returns with reference 9:
    // Invalidate forgets what was sent, not which states were chosen.
    states.ApplyDepthStencilState();
    EXPECT_EQ(object, GetBoundDepthStencil(reference));
    EXPECT_EQ(9u, reference);
}

// With culling off, the winding is pinned to clockwise, so flags that would flip it do not lead to
// another object.
TEST_F(D3D11RenderStateTest, CullingOffNeverWindsCounterClockwise)
{
    GfxRasterState off;
    off.cullMode = kCullOff;
    states.SetRasterState(states.CreateRasterState(off));
    // Three bits cover the eight flag combinations; 5, for example, means inverted projection with
    // normalisation backface, and backface not reversed.
    for (int flags = 0; flags < 8; ++flags)
    {
        states.SetInvertProjection((flags & 1) != 0);
        states.SetBackfaceReversed((flags & 2) != 0);
        states.SetNormalizationBackface((flags & 4) != 0);
        states.ApplyRasterState();
        D3D11_RASTERIZER_DESC description = {};
        ASSERT_NE(nullptr, GetBoundRaster(&description));
        EXPECT_FALSE(description.FrontCounterClockwise) << flags;
        EXPECT_EQ(D3D11_CULL_NONE, description.CullMode);
    }
    // Had the winding followed the flags, the loop would have left two objects here.
    EXPECT_EQ(1, states.GetRasterObjectCount());
}

TEST_F(D3D11RenderStateTest, TheWindingFollowsTheBackfaceAndProjectionFlags)
{
    GfxRasterState back;
    states.SetRasterState(states.CreateRasterState(back));
    // (normalisation backface == backface reversed) == inverted projection.
    const struct
    {
        // Two rows worked through: with all flags false, the backface flags are equal, which
        // differs from the uninverted projection, so the winding is clockwise. With only reversed
        // set, the backface flags differ, which matches the uninverted projection, so it is
        // counter-clockwise.
        bool invert, reversed, normalization, counterClockwise;
    } cases[] = {
        {false, false, false, false}, {true, false, false, true}, {false, true, false, true},
        {true, true, false, false},   {false, true, true, false}, {true, true, true, true},
    };
    for (const auto& c : cases)
    {
        states.SetInvertProjection(c.invert);
        states.SetBackfaceReversed(c.reversed);
        states.SetNormalizationBackface(c.normalization);
        states.ApplyRasterState();
        D3D11_RASTERIZER_DESC description = {};
        ID3D11RasterizerState* object = GetBoundRaster(&description);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(c.counterClockwise, bool(description.FrontCounterClockwise))
            << c.invert << c.reversed << c.normalization;
        EXPECT_EQ(D3D11_CULL_BACK, description.CullMode);
        // The name holds the winding and then the fill mode, where 3 is solid. Back culling also
        // has the value 3, but the wireframe test below ends in 2 with the same cull mode.
        EXPECT_EQ("RasterizerState-" + std::to_string(int(c.counterClockwise)) + "-3",
                  GetD3D11DebugName(object));
    }
    // Six flag combinations need two objects, one for each winding.
    EXPECT_EQ(2, states.GetRasterObjectCount());
}

// Switching the projection back must return the very first object, so mirrored and normal views
// can alternate without creating new ones.
TEST_F(D3D11RenderStateTest, AnInvertedProjectionPicksAnotherRasteriserObject)
{
    GfxRasterState front;
    front.cullMode = kCullFront;
    states.SetRasterState(states.CreateRasterState(front));
    states.ApplyRasterState();
    ID3D11RasterizerState* plain = GetBoundRaster();
    ASSERT_NE(nullptr, plain);

    states.SetInvertProjection(true);
    states.ApplyRasterState();
    ID3D11RasterizerState* inverted = GetBoundRaster();
    EXPECT_NE(plain, inverted);

    states.SetInvertProjection(false);
    states.ApplyRasterState();
    EXPECT_EQ(plain, GetBoundRaster());

    // Nothing changed: no lookup and nothing sent.
    GetD3D11Context()->RSSetState(nullptr);
    states.ApplyRasterState();
    EXPECT_EQ(nullptr, GetBoundRaster());
    states.Invalidate();
    states.ApplyRasterState();
    // Invalidation alone is enough to bring the object back, because the raster state and flags
    // are still remembered.
    EXPECT_EQ(plain, GetBoundRaster());
}

// Wireframe and scissor come from setters, the bias from the raster description; Apply merges them
// into one object.
TEST_F(D3D11RenderStateTest, RasteriserDescriptionsCarryTheFlagsAndTheBias)
{
    GfxRasterState biased;
    biased.depthBias = -3;
    biased.slopeScaledDepthBias = 1.5f;
    // At index 3 the constant bias is kept; one step lower, in the second half of the test, it is
    // dropped.
    GetGraphicsCaps().featureLevelIndex = 3;
    states.SetRasterState(states.CreateRasterState(biased));
    states.SetWireframe(true);
    states.SetScissorEnabled(true);
    states.ApplyRasterState();
    D3D11_RASTERIZER_DESC description = {};
    ID3D11RasterizerState* object = GetBoundRaster(&description);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(D3D11_FILL_WIREFRAME, description.FillMode);
    EXPECT_TRUE(description.ScissorEnable);
    EXPECT_EQ(-3, description.DepthBias);
    EXPECT_EQ(1.5f, description.SlopeScaledDepthBias);
    EXPECT_EQ(0.0f, description.DepthBiasClamp);
    EXPECT_TRUE(description.DepthClipEnable);
    EXPECT_TRUE(description.MultisampleEnable);
    EXPECT_FALSE(description.AntialiasedLineEnable);
    EXPECT_EQ("RasterizerState-0-2", GetD3D11DebugName(object));

    // Below 10.0 the constant bias is dropped; the slope stays.
    GetGraphicsCaps().featureLevelIndex = 2;
    // This change makes the next Apply look for another object, which is then described under the
    // lowered caps. The biased raster state itself is not set again.
    states.SetScissorEnabled(false);
    states.ApplyRasterState();
    GetBoundRaster(&description);
    EXPECT_EQ(0, description.DepthBias);
    EXPECT_EQ(1.5f, description.SlopeScaledDepthBias);
    EXPECT_FALSE(description.ScissorEnable);

    // Without a raster state nothing is set.
    D3D11RenderState fresh(ffState, builtins);
    // Unbinds the previous object, so that a null read afterwards shows that the fresh render
    // state sent nothing. Apply must cope with being called before any raster state is set.
    GetD3D11Context()->RSSetState(nullptr);
    fresh.ApplyRasterState();
    EXPECT_EQ(nullptr, GetBoundRaster());
}

// Values outside the enumerations must still yield a usable object. One is too large and one
// negative, so both ends of the range are covered.
TEST_F(D3D11RenderStateTest, OutOfRangeValuesTakeDefaults)
{
    GfxBlendState bad;
    bad.srcBlend = BlendMode(40);
    bad.blendOp = BlendOp(-2);
    const DeviceBlendStateD3D11* blend = states.CreateBlendState(bad);
    ASSERT_NE(nullptr, blend->deviceState);
    D3D11_BLEND_DESC description = {};
    blend->deviceState->GetDesc(&description);
    EXPECT_EQ(D3D11_BLEND_ONE, description.RenderTarget[0].SrcBlend);
    EXPECT_EQ(D3D11_BLEND_OP_ADD, description.RenderTarget[0].BlendOp);

    GfxRasterState raster;
    raster.cullMode = CullMode(9);
    states.SetRasterState(states.CreateRasterState(raster));
    states.ApplyRasterState();
    D3D11_RASTERIZER_DESC rasterDescription = {};
    ASSERT_NE(nullptr, GetBoundRaster(&rasterDescription));
    // An unknown cull mode falls back to no culling, which differs from the back culling of a
    // default raster state.
    EXPECT_EQ(D3D11_CULL_NONE, rasterDescription.CullMode);
}
} // namespace
