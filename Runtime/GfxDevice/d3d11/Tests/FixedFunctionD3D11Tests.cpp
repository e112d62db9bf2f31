// The generated fixed-function pairs on Wine: every state of the state table makes both shaders and an
// input layout at feature levels 11.0 and 10.0, and quads drawn through the pairs give the pixels that
// the fixed-function formulas computed here predict (lights, specular, colour material, texgen,
// combiners, alpha test, fog). The constant buffers are filled through the device's constant-buffer set
// the way the draw preparation fills them: each recorded vector binding from the built-in values, then
// each bound built-in matrix; one lit, fogged quad also goes through the device object's own setters and
// draw preparation.
#include "Runtime/GfxDevice/d3d11/ConstantBuffersD3D11.h"
#include "Runtime/GfxDevice/d3d11/GfxDeviceD3D11.h"
#include "Runtime/GfxDevice/d3d11/InputLayoutCacheD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/FixedFunctionD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/FixedFunctionStateTableD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11ShaderTestSupport.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace d3d11_ff_tests
{
using namespace ff_state_table;

// The vertex every draw feeds: all five channels the generated programs may read.
struct FFVertex
{
    // The field order and sizes fix the byte offsets 0, 12, 24, 28 and 36 and the 44-byte stride.
    // kChannels repeats those offsets as plain numbers and Draw passes sizeof(FFVertex) as the
    // stride, so a change to the struct must be made in the table too.
    float position[3];
    float normal[3];
    UInt32 color; // R8G8B8A8
    float uv0[2];
    float uv1[2];
};
// The second number of an entry is the byte offset in FFVertex and the fourth the component count.
// The sixth channel has no components because the vertex carries nothing for it.
const InputLayoutChannel kChannels[kInputLayoutChannelCount] = {
    {0, 0, kInputLayoutFloat, 3},  {0, 12, kInputLayoutFloat, 3}, {0, 24, kInputLayoutByte, 4},
    {0, 28, kInputLayoutFloat, 2}, {0, 36, kInputLayoutFloat, 2}, {0, 0, 0, 0}};

// Red goes into the lowest byte, so Rgba(255, 0, 0, 255) is 0xFF0000FF. Arguments must lie in 0 to
// 255: nothing is masked, and a larger value would spill into the next channel.
UInt32 Rgba(int r, int g, int b, int a)
{
    return UInt32(r) | UInt32(g) << 8 | UInt32(b) << 16 | UInt32(a) << 24;
}
// Undoes Rgba for one channel, with 0 for red and 3 for alpha. A stored 204 comes back as 0.8.
float Channel(UInt32 rgba, int channel)
{
    return float((rgba >> (8 * channel)) & 0xFF) / 255.0f;
}

// 4x4 matrices are column-major (m[4 * column + row]), as the device writes them.
void SetIdentity(float* m)
{
    // The indices divisible by five are 0, 5, 10 and 15, which is the diagonal in row-major and
    // column-major order alike.
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}
// The result must not share storage with the input, because every row reads all four input values
// after earlier rows have been written. Elements 12 to 14 of the matrix hold the translation and
// count only in proportion to in[3].
void Transform(const float* m, const float in[4], float out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
}
float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// Scales the vector in place. It must not be zero, as the length is divided by without a test; the
// callers pass directions and eye-space positions away from the origin.
void Normalize3(float* v)
{
    const float length = std::sqrt(Dot3(v, v));
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}
float Saturate(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Whether every channel of the pixel (0xAABBGGRR) is within tolerance levels of the expected values.
::testing::AssertionResult PixelNear(UInt32 pixel, const float expected[4], int tolerance)
{
    // Expected values are clamped and rounded to 8-bit levels first, as storing them in the render
    // target would do, so callers may pass results above 1 or below 0. An expected 0.5 becomes
    // level 128, and with a tolerance of 3 the levels 125 to 131 pass. The first channel outside
    // the tolerance ends the comparison and is the one reported.
    for (int c = 0; c < 4; ++c)
    {
        const int want = int(std::lround(Saturate(expected[c]) * 255.0f));
        const int got = int((pixel >> (8 * c)) & 0xFF);
        if (std::abs(want - got) > tolerance)
            return ::testing::AssertionFailure() << "channel " << c << ": expected " << want << " got " << got
                                                 << " (pixel " << std::hex << pixel << ")";
    }
    return ::testing::AssertionSuccess();
}

// The quad's corners: the model-view-projection matrix scales them up to the whole target, while in eye
// space they all but coincide, so that per-vertex results are the same at every corner and the centre
// pixel shows the value computed for the model-view matrix's translation.
const float kTiny = 1.0f / 1024.0f;

// A test sets the state, vectors, matrices and vertex values, then calls Draw, which makes the
// shaders for the state, fills the constant buffers from the arrays and returns one pixel.
// ExpectedVertexColour reads the same arrays, so the CPU and GPU results start from the same
// inputs. Values persist from one Draw to the next within a test, so a test changes only what
// differs between its cases.
class D3D11FixedFunctionPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureD3D11TestContext();
        // The matrix array has no initialiser of its own, so each matrix gets its first value
        // here. Texture matrices left alone therefore pass coordinates through unchanged.
        for (float* matrix : matrices)
            SetIdentity(matrix);
        // A corner at 1/1024 in object space lands at 1 in clip space, so the quad covers the
        // target. This matrix is independent of the model-view matrix: moving the quad in eye
        // space does not move it on the screen.
        matrices[kShaderInstanceMatMVP][0] = matrices[kShaderInstanceMatMVP][5] = 1.0f / kTiny;
        D3D11_SAMPLER_DESC desc = {};
        // Point filtering returns one texel unblended, which lets the texture tests compare pixels
        // for equality instead of within a tolerance.
        desc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
        desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
        desc.MaxLOD = FLT_MAX;
        ASSERT_TRUE(SUCCEEDED(GetD3D11Device()->CreateSamplerState(&desc, &m_Sampler)));
    }
    // Runs after a failed SetUp as well, hence the null tests. The input layout is not released
    // here because the layout cache holds it and goes away with the fixture.
    void TearDown() override
    {
        ReleaseShaders();
        for (ID3D11ShaderResourceView*& texture : textures)
            if (texture != nullptr)
                texture->Release();
        if (m_Sampler != nullptr)
            m_Sampler->Release();
    }

    float* Vector(int index) { return vectors[index]; }
    void SetVector(int index, float x, float y, float z, float w)
    {
        const float values[4] = {x, y, z, w};
        std::memcpy(vectors[index], values, sizeof(values));
    }
    // Writes the last column of the model-view matrix only. Lighting, fog and generated
    // coordinates see the new eye-space position while the quad still fills the target.
    void SetTranslation(float x, float y, float z)
    {
        float* mv = matrices[kShaderInstanceMatMV];
        mv[12] = x;
        mv[13] = y;
        mv[14] = z;
    }

    // The fog values the draw preparation derives from the fog settings.
    void SetFog(int mode, float start, float end, float density, const float colour[4])
    {
        // The mode belongs to the program state, so changing it makes the next Draw build another
        // shader pair. The distances, density and colour are constants and need no new pair.
        state.fogMode = mode;
        const float d = mode == 1 ? end - start : 0.0f;
        // Start and end distances closer than 0.0001 give a scale of 0 instead of a division by
        // almost nothing. Modes other than linear also take this path, since their d is 0.
        const float s = std::fabs(d) <= 0.0001f ? 0.0f : 1.0f / d;
        // The last two components turn linear fog into one multiply-add on the distance. With
        // start 1 and end 4, s is 1/3 and they hold -1/3 and 4/3; at distance 2 that gives -2/3 +
        // 4/3 = 2/3, which equals (end - distance) / (end - start).
        SetVector(kShaderVecGLESFogParams, density * 1.2011224f, density * 1.442695f, mode == 1 ? -s : 0.0f,
                  mode == 1 ? end * s : 0.0f);
        SetVector(kShaderVecGLESFogColor, colour[0], colour[1], colour[2], colour[3]);
    }

    // A point-sampled RGBA texture of width x height texels, row 0 first, bound to the stage.
    void SetTexture(int stage, int width, int height, const std::vector<UInt32>& texels)
    {
        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = UINT(width);
        desc.Height = UINT(height);
        desc.MipLevels = desc.ArraySize = 1;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D11_USAGE_IMMUTABLE;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        // The row pitch is in bytes, four for each texel, so the vector must hold at least width *
        // height entries. An immutable texture can't be written later and has to get its content
        // at creation.
        const D3D11_SUBRESOURCE_DATA data = {texels.data(), UINT(4 * width), 0};
        ID3D11Texture2D* texture = nullptr;
        // A failed assertion leaves only this helper, not the calling test. The stage then keeps
        // the view it had before.
        ASSERT_TRUE(SUCCEEDED(GetD3D11Device()->CreateTexture2D(&desc, &data, &texture)));
        SetTextureView(stage, texture);
    }

    // Binds a view of the resource to the stage, releasing the resource (the view keeps it).
    void SetTextureView(int stage, ID3D11Resource* resource)
    {
        // A stage owns one view at a time, so the old one is released before it is replaced. This
        // lets a test rebind a stage as often as it likes, as the cube and volume test does.
        if (textures[stage] != nullptr)
            textures[stage]->Release();
        // Clearing the slot first means that a failed creation leaves null behind, not a released
        // pointer that TearDown would release again.
        textures[stage] = nullptr;
        EXPECT_TRUE(
            SUCCEEDED(GetD3D11Device()->CreateShaderResourceView(resource, nullptr, &textures[stage])));
        resource->Release();
    }

    // Draws the quad through the pair of the current state and returns the centre pixel (0xAABBGGRR).
    UInt32 Draw()
    {
        // The failed expectation has already been recorded when the pair was built. The 0 returned
        // here is also what a fully discarded quad gives, so a caller can't tell the two apart by
        // the pixel alone.
        if (!PrepareShaders())
            return 0;
        // The buffer set is new for each draw, so no value written for an earlier state can stand
        // in for a binding that the current pair lacks.
        ConstantBuffersD3D11 buffers;
        const FixedFunctionParamsD3D11* const programs[2] = {&m_Pair->vertexParams, &m_Pair->pixelParams};
        // Both buffers have to exist before the loop below looks them up by name and size and
        // binds them to their shader stage.
        for (const FixedFunctionParamsD3D11* program : programs)
            buffers.Create(program->constantBufferName, program->constantBufferSize);
        buffers.UnbindAll(kShaderVertex);
        buffers.UnbindAll(kShaderFragment);
        for (int i = 0; i < 2; ++i)
        {
            const FixedFunctionParamsD3D11& program = *programs[i];
            const int index =
                buffers.FindAndBind(program.constantBufferName, i == 0 ? kShaderVertex : kShaderFragment, 0,
                                    program.constantBufferSize);
            // The generated program records which built-in vectors it reads and where. Copying
            // just those, with the size recorded for each, tests the recorded offsets together
            // with the shader code: a wrong offset shows up as a wrong pixel.
            for (const BuiltinParamBinding& binding : program.bindings)
                buffers.SetBytes(index, binding.offset, vectors[binding.builtinIndex], binding.size);
        }
        for (int m = 0; m < kShaderInstanceMatCount; ++m)
        {
            // A negative gpuIndex marks a matrix that the pair does not read, so it is skipped.
            // The others are written as 64 bytes, the sixteen floats of a column-major matrix,
            // into the buffer named by the binding's own identifier.
            const BuiltinShaderParamIndices::MatrixParamData& binding = m_Pair->matrixBindings.mat[m];
            if (binding.gpuIndex >= 0)
                buffers.SetBytesById(binding.constantBufferID, binding.gpuIndex, matrices[m], 64);
        }

        FFVertex quad[4];
        // The corners zigzag: left bottom, left top, right bottom, right top. The immediate quad
        // in the device test goes around the edge instead, so the two lists can't be exchanged.
        const float corners[4][2] = {{-kTiny, -kTiny}, {-kTiny, kTiny}, {kTiny, -kTiny}, {kTiny, kTiny}};
        for (int i = 0; i < 4; ++i)
            quad[i] = {{corners[i][0], corners[i][1], 0.0f},
                       {normal[0], normal[1], normal[2]},
                       color,
                       {uv0[0], uv0[1]},
                       {uv1[0], uv1[1]}};
        // Every stage gets the same sampler, whether or not the state uses it. Stages without a
        // texture pass a null view from the array.
        ID3D11SamplerState* samplers[kFixedFunctionMaxStagesD3D11];
        std::fill(samplers, samplers + kFixedFunctionMaxStagesD3D11, m_Sampler);
        // The buffers are uploaded and the textures bound inside the callback, which receives the
        // context that draws. It captures locals by reference and so must run before Draw returns.
        return DrawTestQuad(m_VertexShader, m_PixelShader, m_Layout, quad, sizeof(FFVertex),
                            [&](ID3D11DeviceContext* context)
                            {
                                buffers.UpdateAndBind();
                                context->PSSetShaderResources(0, kFixedFunctionMaxStagesD3D11, textures);
                                context->PSSetSamplers(0, kFixedFunctionMaxStagesD3D11, samplers);
                            });
    }

    // The fixed-function vertex colour (and separate specular) at the quad: the textbook lighting
    // equation, with the engine's spot factor and range cut-off.
    void ExpectedVertexColour(float primary[4], float specular[3]) const
    {
        // The object-space origin stands for the whole quad. The corners are only 1/1024 away from
        // it, too little to change an 8-bit result noticeably.
        const float origin[4] = {0, 0, 0, 1};
        float p[4];
        Transform(matrices[kShaderInstanceMatMV], origin, p);
        const float* mv = matrices[kShaderInstanceMatMV];
        float n[3];
        // The normal goes through the upper 3x3 part of the model-view matrix without an inverse
        // transpose. That holds for the matrices used here, which only translate; a test with
        // uneven scaling would need the full normal matrix.
        for (int row = 0; row < 3; ++row)
            n[row] = mv[row] * normal[0] + mv[4 + row] * normal[1] + mv[8 + row] * normal[2];
        Normalize3(n);
        float vertexColour[4];
        for (int c = 0; c < 4; ++c)
            vertexColour[c] = Channel(color, c);
        // The base colour is the constant one or the vertex's own. Without lighting it is the
        // result; with lighting it matters only where colour material puts it in place of a
        // material colour.
        const float* base = state.noVertexColor ? vectors[kShaderVecFFColor] : vertexColour;
        specular[0] = specular[1] = specular[2] = 0.0f;
        if (!state.lightingEnabled)
        {
            for (int c = 0; c < 4; ++c)
                primary[c] = Saturate(base[c]);
            return;
        }
        // Mode 2 replaces both ambient and diffuse with the base colour, mode 1 replaces emission,
        // and mode 0 replaces nothing. Specular is never replaced.
        const float* ambient = state.colorMaterialMode == 2 ? base : vectors[kShaderVecFFMatAmbient];
        const float* diffuse = state.colorMaterialMode == 2 ? base : vectors[kShaderVecFFMatDiffuse];
        const float* emission = state.colorMaterialMode == 1 ? base : vectors[kShaderVecFFMatEmission];
        const float* materialSpecular = vectors[kShaderVecFFMatSpecular];
        // The eye is at the origin of eye space, so the negated position points from the surface
        // to the eye. The position must not be the origin itself, or there is no direction to
        // normalise.
        float view[3] = {-p[0], -p[1], -p[2]};
        Normalize3(view);
        float lit[3];
        for (int c = 0; c < 3; ++c)
            lit[c] = ambient[c] * vectors[kShaderVecLightModelAmbient][c] + emission[c];
        for (int i = 0; i < state.lightCount; ++i)
        {
            const float* position = vectors[kShaderVecLightPosition0 + i];
            const float* colour = vectors[kShaderVecLightColor0 + i];
            const float* attenuation = vectors[kShaderVecLightAtten0 + i];
            float toLight[3];
            // One formula serves both kinds of light. With w = 0 the surface position drops out
            // and the stored direction remains; with w = 1 the result is the vector from the
            // surface to the light.
            for (int c = 0; c < 3; ++c)
                toLight[c] = position[c] - p[c] * position[3];
            // The squared distance has to be taken before the vector is normalised, as attenuation
            // and the range test both need the true length.
            const float distanceSquared = Dot3(toLight, toLight);
            Normalize3(toLight);
            // The stored spot direction points back towards the light, so a surface on the cone's
            // axis gives a cosine of 1. Negative cosines are raised to 0 before the cone is
            // applied.
            const float spotCosine =
                std::max(Dot3(toLight, vectors[kShaderVecLightSpotDirection0 + i]), 0.0f);
            // For a light without a cone the first two values are -1 and 1: (cosine + 1) * 1 is at
            // least 1 and saturates, leaving distance alone. The point light at squared distance 4
            // with a quadratic term of 0.25 then gets 1 / (1 + 1) = 0.5.
            float factor = Saturate((spotCosine - attenuation[0]) * attenuation[1]) /
                           (1.0f + attenuation[2] * distanceSquared);
            // The cut-off is hard and applies only to lights with a position. A directional light
            // has no distance, so its range is ignored however small it is.
            if (position[3] != 0.0f && distanceSquared > attenuation[3])
                factor = 0.0f;
            const float nDotL = std::max(Dot3(n, toLight), 0.0f);
            // Each light's share is clamped before it is added and the sum is clamped again at the
            // end. With strong lights this differs from clamping only the sum.
            for (int c = 0; c < 3; ++c)
                lit[c] += Saturate(nDotL * diffuse[c] * colour[c] * factor);
            // Specular needs a surface that faces the light. The half vector can still be near the
            // normal when the light is behind, so the highlight has to be suppressed here and not
            // left to the power.
            if (state.specularEnabled && nDotL > 0.0f)
            {
                float half[3] = {toLight[0] + view[0], toLight[1] + view[1], toLight[2] + view[2]};
                Normalize3(half);
                // The exponent is in the fourth component of the material's specular colour. The
                // power is limited to 1 before attenuation, so cone, distance and range weaken the
                // highlight just as they weaken the diffuse part.
                const float power =
                    std::min(std::pow(std::max(Dot3(half, n), 0.0f), materialSpecular[3]), 1.0f) * factor;
                for (int c = 0; c < 3; ++c)
                    specular[c] += power * colour[c];
            }
        }
        for (int c = 0; c < 3; ++c)
        {
            primary[c] = Saturate(lit[c]);
            // The material's specular colour multiplies the sum over all lights once, and the
            // result stays apart from the primary colour so that the caller decides how to add it.
            specular[c] = state.specularEnabled ? Saturate(specular[c] * materialSpecular[c]) : 0.0f;
        }
        // Lights do not contribute to alpha. It comes from the diffuse colour, which in
        // colour-material mode 2 is the vertex or constant colour.
        primary[3] = Saturate(diffuse[3]);
    }

    // The state alone decides which shader pair is used, and PrepareShaders compares it with the
    // last one. The arrays and vertex values below are read afresh at each Draw.
    FixedFunctionStateD3D11 state;
    float vectors[kShaderVecCount][4] = {};
    float matrices[kShaderInstanceMatCount][16];
    float normal[3] = {0, 0, 1};
    UInt32 color = 0xFFFFFFFF;
    float uv0[2] = {0, 0};
    float uv1[2] = {0, 0};
    // Indexed by stage; the fixture holds one reference to each view that is not null.
    ID3D11ShaderResourceView* textures[kFixedFunctionMaxStagesD3D11] = {};

private:
    // Makes the pair of the state and its shaders and layout, unless the last draw's state was the same.
    bool PrepareShaders()
    {
        // The state offers an ordering, so two states are equal when neither comes before the
        // other. A pair that failed is remembered too: repeating the draw returns false again
        // without another build.
        if (m_Pair != nullptr && !(m_PairState < state) && !(state < m_PairState))
            return m_VertexShader != nullptr && m_PixelShader != nullptr && m_Layout != nullptr;
        ReleaseShaders();
        // The state is stored before the build, so that even an invalid pair is matched with the
        // state it was made from.
        m_PairState = state;
        m_Pair = std::make_unique<FixedFunctionProgramD3D11>(state);
        EXPECT_TRUE(m_Pair->IsValid());
        if (!m_Pair->IsValid())
            return false;
        ID3D11Device* device = GetD3D11Device();
        EXPECT_TRUE(SUCCEEDED(device->CreateVertexShader(m_Pair->vertexCode.data(), m_Pair->vertexCode.size(),
                                                         nullptr, &m_VertexShader)));
        EXPECT_TRUE(SUCCEEDED(device->CreatePixelShader(m_Pair->pixelCode.data(), m_Pair->pixelCode.size(),
                                                        nullptr, &m_PixelShader)));
        // The layout depends on the vertex shader's input signature as well as on the channels.
        // The cache outlives the individual pairs, so states with the same signature can share one
        // layout.
        m_Layout = m_Layouts.GetInputLayout(
            kChannels, m_Layouts.GetInputSignatureID(m_Pair->vertexCode.data(), m_Pair->vertexCode.size()));
        EXPECT_NE(nullptr, m_Layout);
        return m_VertexShader != nullptr && m_PixelShader != nullptr && m_Layout != nullptr;
    }
    void ReleaseShaders()
    {
        // May be called at any time and more than once, since each pointer is cleared after its
        // release. PrepareShaders relies on this before its first build and TearDown after a
        // failed one.
        if (m_VertexShader != nullptr)
            m_VertexShader->Release();
        if (m_PixelShader != nullptr)
            m_PixelShader->Release();
        m_VertexShader = nullptr;
        m_PixelShader = nullptr;
        m_Layout = nullptr; // owned by the cache
        m_Pair.reset();
    }

    // Kept for as long as the shaders because Draw needs its parameter lists and matrix bindings
    // each time, not only the code they were created from.
    std::unique_ptr<FixedFunctionProgramD3D11> m_Pair;
    FixedFunctionStateD3D11 m_PairState;
    ID3D11VertexShader* m_VertexShader = nullptr;
    ID3D11PixelShader* m_PixelShader = nullptr;
    ID3D11InputLayout* m_Layout = nullptr;
    InputLayoutCacheD3D11 m_Layouts;
    ID3D11SamplerState* m_Sampler = nullptr;
};

// ---------------------------------------------------------------------------------------------------

// Every state of the table: both shaders and the input layout at 11.0, then on a context forced to 10.0.
TEST(D3D11FixedFunction, EveryStateOfTheTableMakesItsPairAt11And10)
{
    // Each state as generated, and as the device draws it: a mesh brings two coordinate sets, so the
    // device maps every set nibble to set 0 or 1 and the input layout is made for that pair.
    std::vector<std::unique_ptr<FixedFunctionProgramD3D11>> pairs, drawnPairs;
    for (const FixedFunctionStateD3D11& state : MakeFixedFunctionStateTable())
    {
        FixedFunctionStateD3D11 drawn = state;
        // Values below 8 name a coordinate set, and the lowest bit maps them onto the two that
        // exist: 5 becomes 1 and 6 becomes 0. Values from 8 up are generated coordinates and stay
        // as they are.
        for (int stage = 0; stage < state.stageCount; ++stage)
            if (state.GetTexGen(stage) < 8)
                drawn.SetTexGen(stage, state.GetTexGen(stage) & 1);
        // The programs are generated once and used at both feature levels, so the second pass
        // checks the same bytes on the lower level instead of another set of code.
        pairs.push_back(std::make_unique<FixedFunctionProgramD3D11>(state));
        drawnPairs.push_back(std::make_unique<FixedFunctionProgramD3D11>(drawn));
        ASSERT_TRUE(pairs.back()->IsValid() && drawnPairs.back()->IsValid()) << "state " << pairs.size() - 1;
    }
    auto createAll = [&](D3D_FEATURE_LEVEL level)
    {
        // Without this check a device that came up at another level would let the test pass for
        // the wrong one. The assertion leaves only the lambda, so the shutdown calls below still
        // run.
        ASSERT_EQ(level, GetD3D11Device()->GetFeatureLevel());
        // Local to the lambda, so its layouts are gone before the device that made them is shut
        // down.
        InputLayoutCacheD3D11 layouts;
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            const FixedFunctionProgramD3D11& pair = *pairs[i];
            ID3D11VertexShader* vertexShader = nullptr;
            ID3D11PixelShader* pixelShader = nullptr;
            EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreateVertexShader(
                pair.vertexCode.data(), pair.vertexCode.size(), nullptr, &vertexShader)))
                << "state " << i << " level " << std::hex << level;
            EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreatePixelShader(
                pair.pixelCode.data(), pair.pixelCode.size(), nullptr, &pixelShader)))
                << "state " << i << " level " << std::hex << level;
            // The shaders come from the state as generated, but the layout comes from the mapped
            // state, because the vertex supplies two coordinate sets and could not feed a
            // signature that asks for more.
            const dynamic_array<UInt8>& drawnCode = drawnPairs[i]->vertexCode;
            EXPECT_NE(nullptr, layouts.GetInputLayout(kChannels, layouts.GetInputSignatureID(
                                                                     drawnCode.data(), drawnCode.size())))
                << "state " << i << " level " << std::hex << level;
            if (vertexShader != nullptr)
                vertexShader->Release();
            if (pixelShader != nullptr)
                pixelShader->Release();
        }
    };
    EnsureD3D11TestContext();
    createAll(D3D_FEATURE_LEVEL_11_0);
    // The feature level is chosen when the device is created, so the first device has to go before
    // the argument can take effect.
    ShutdownD3D11();
    SetD3D11TestArguments({"-force-feature-level-10-0"});
    // A missing device is recorded as a failure without leaving the test, so that the arguments
    // are still reset. Otherwise the forced level would carry over to later tests.
    if (InitializeD3D11())
        createAll(D3D_FEATURE_LEVEL_10_0);
    else
        ADD_FAILURE() << "no device at 10.0";
    ShutdownD3D11();
    SetD3D11TestArguments({});
}

// ---------------------------------------------------------------------------------------------------
// Lighting

struct TestLight
{
    const char* name;
    float position[4]; // eye space; w = 0: the direction towards the light
    float spotDirection[3];
    float attenuation[4]; // spot cosine, spot scale, quadratic term, squared range
};

// The device's spot attenuation for a cone of the angle (degrees).
void SpotAttenuation(float angle, float quadratic, float rangeSquared, float out[4])
{
    // For 60 degrees the values are cos 30 = 0.866 and 1 / (0.966 - 0.866), about 10. Light is
    // full up to 15 degrees off the axis and gone at 30; at 20 degrees it is (0.940 - 0.866) * 10,
    // about 0.74. The angle must be above zero, or both cosines are equal and the scale has no
    // finite value.
    const float a = angle * 3.14159265f / 180.0f;
    out[0] = std::cos(a / 2);
    out[1] = 1.0f / (std::cos(a / 4) - std::cos(a / 2));
    out[2] = quadratic;
    out[3] = rangeSquared;
}

// The quad sits at (0, 0, -3) facing the eye. Directional: never cut off, even with a tiny range; point:
// two units in front, attenuated to a half, inside or beyond its range; spot (60 degrees) from (1, 0, -1),
// aimed at the quad, 20 degrees off (inside the cone's soft edge) and 40 degrees off (outside).
std::vector<TestLight> MakeTestLights()
{
    // The two point lights differ only in range. The quad is at squared distance 4, which is
    // inside 9 and just outside 3.9, so the second shows that the cut-off compares squared values.
    std::vector<TestLight> lights = {
        {"directional", {0.6f, 0, 0.8f, 0}, {0, 0, 1}, {-1, 1, 0, 0.0001f}},
        {"point", {0, 0, -1, 1}, {0, 0, 1}, {-1, 1, 0.25f, 9}},
        {"point beyond its range", {0, 0, -1, 1}, {0, 0, 1}, {-1, 1, 0.25f, 3.9f}},
    };
    const float toQuad = 1.0f / std::sqrt(5.0f);
    const struct
    {
        const char* name;
        float offDegrees;
    } kSpots[] = {{"spot aimed", 0}, {"spot 20 degrees off", 20}, {"spot 40 degrees off", 40}};
    for (const auto& spot : kSpots)
    {
        // The light stays in place and only its axis turns, so distance and N.L are the same for
        // all three spots and only the cone factor differs. The squared distance is 1 + 4 = 5,
        // which with the quadratic term 0.1 gives an attenuation of 1 / 1.5.
        TestLight light = {spot.name, {1, 0, -1, 1}, {}, {}};
        const float a = spot.offDegrees * 3.14159265f / 180.0f;
        // From the quad towards the light, (1, 0, 2) / sqrt 5, turned about y.
        light.spotDirection[0] = toQuad * std::cos(a) + 2 * toQuad * std::sin(a);
        light.spotDirection[2] = -toQuad * std::sin(a) + 2 * toQuad * std::cos(a);
        SpotAttenuation(60.0f, 0.1f, 100.0f, light.attenuation);
        lights.push_back(light);
    }
    return lights;
}

// Adds a lit quad with fixed material colours to the pixel fixture. Tests write lights with
// SetLight and set the light count themselves, then compare Draw with Expected.
class D3D11FixedFunctionLighting : public D3D11FixedFunctionPixels
{
protected:
    void SetUp() override
    {
        // Has to come first, because it sets all matrices to identity and would wipe out the
        // translation.
        D3D11FixedFunctionPixels::SetUp();
        SetTranslation(0, 0, -3);
        state.lightingEnabled = true;
        SetVector(kShaderVecFFMatAmbient, 0.2f, 0.3f, 0.4f, 1);
        // The alpha of 0.5 differs from that of the other material colours, so an alpha taken from
        // the wrong one shows in the pixel.
        SetVector(kShaderVecFFMatDiffuse, 0.8f, 0.6f, 0.4f, 0.5f);
        SetVector(kShaderVecFFMatEmission, 0.05f, 0.1f, 0, 1);
        SetVector(kShaderVecLightModelAmbient, 0.25f, 0.25f, 0.25f, 1);
    }
    // Fills the four vectors of one light slot with a grey light of the given intensity. It leaves
    // the light count alone; slots at or above the count are ignored.
    void SetLight(int index, const TestLight& light, float intensity)
    {
        std::memcpy(Vector(kShaderVecLightPosition0 + index), light.position, sizeof(light.position));
        SetVector(kShaderVecLightSpotDirection0 + index, light.spotDirection[0], light.spotDirection[1],
                  light.spotDirection[2], 0);
        std::memcpy(Vector(kShaderVecLightAtten0 + index), light.attenuation, sizeof(light.attenuation));
        SetVector(kShaderVecLightColor0 + index, intensity, intensity, intensity, 1);
    }
    // The pixel the CPU expects: the lit colour plus the separate specular, as the pixel program adds it.
    void Expected(float out[4]) const
    {
        float specular[3];
        ExpectedVertexColour(out, specular);
        for (int c = 0; c < 3; ++c)
            out[c] = Saturate(out[c] + specular[c]);
    }
};

TEST_F(D3D11FixedFunctionLighting, EachKindOfLightAloneAndEightTogetherMatchTheCPU)
{
    const std::vector<TestLight> lights = MakeTestLights();
    state.lightCount = 1;
    float expected[4];
    for (const TestLight& light : lights)
    {
        // Slot 0 is overwritten for each light while the state stays the same, so all six cases
        // run through one shader pair and differ only in constants.
        SetLight(0, light, 0.7f);
        Expected(expected);
        EXPECT_TRUE(PixelNear(Draw(), expected, 3)) << light.name;
    }
    // The cut-off and outside-the-cone lights give the unlit colour: ambient x light-model ambient +
    // emission.
    SetLight(0, lights[2], 0.7f);
    Expected(expected);
    // Tests the CPU formula itself against a value worked out by hand, 0.05 + 0.05 = 0.1. A
    // mistake made in both the formula and the shader could otherwise pass unnoticed.
    EXPECT_NEAR(0.2f * 0.25f + 0.05f, expected[0], 1e-5f);

    state.lightCount = 8;
    // The slots take lights 1, 2, 3, 4, 5, 0, 1, 2, so every kind is present. At intensity 0.15
    // red adds up to about 0.44; at the 0.7 used above the sum would pass 1 and clamping would
    // hide a missing light.
    for (int i = 0; i < 8; ++i)
        SetLight(i, lights[(i + 1) % lights.size()], 0.15f);
    Expected(expected);
    EXPECT_TRUE(PixelNear(Draw(), expected, 3)) << "eight lights";

    // No lights: ambient x light-model ambient + emission, with the diffuse alpha.
    state.lightCount = 0;
    const float unlit[4] = {0.2f * 0.25f + 0.05f, 0.3f * 0.25f + 0.1f, 0.4f * 0.25f, 0.5f};
    EXPECT_TRUE(PixelNear(Draw(), unlit, 3));
}

TEST_F(D3D11FixedFunctionLighting, SpecularOnlyWhereTheLightFacesTheSurface)
{
    state.lightCount = 1;
    state.specularEnabled = true;
    // Low diffuse values leave room for the highlight. In front, N.H squared is 0.9, so the eighth
    // power is about 0.66 and blue reaches about 0.18 + 0.66 = 0.84, still below the clamp.
    SetVector(kShaderVecFFMatDiffuse, 0.3f, 0.2f, 0.1f, 1);
    const struct
    {
        const char* name;
        float direction[3];
        float shininess;
    } kCases[] = {{"in front", {0.6f, 0, 0.8f}, 8.0f}, {"behind", {0.6f, 0, -0.8f}, 1.0f}};
    for (const auto& c : kCases)
    {
        // The attenuation values switch the cone off, which matters for the light behind: its
        // cosine with (0, 0, 1) is raised to 0 and the factor is still 1. Only the N.L test can
        // remove its highlight.
        TestLight light = {
            c.name, {c.direction[0], c.direction[1], c.direction[2], 0}, {0, 0, 1}, {-1, 1, 0, 1}};
        SetLight(0, light, 1.0f);
        SetVector(kShaderVecFFMatSpecular, 0.2f, 0.4f, 1.0f, c.shininess);
        float expected[4];
        Expected(expected);
        EXPECT_TRUE(PixelNear(Draw(), expected, 3)) << c.name;
    }
    // Behind the surface the half vector still faces it (N.H = 0.32): without the N.L test the blue channel
    // would gain about 80 levels.
    float behind[4];
    // Uses the light and material left by the last loop pass, so the case behind the surface must
    // stay last in the table.
    Expected(behind);
    EXPECT_NEAR(0.4f * 0.25f, behind[2], 1e-5f);
}

TEST_F(D3D11FixedFunctionLighting, ColorMaterialTakesTheVertexOrConstantColour)
{
    state.lightCount = 1;
    SetLight(0, MakeTestLights()[0], 0.8f);
    color = Rgba(51, 204, 102, 153);
    SetVector(kShaderVecFFColor, 0.9f, 0.1f, 0.5f, 0.7f);
    // In mode 0 the colour source makes no difference and alpha stays at the material's 0.5. Mode
    // 1 changes only the emission. Mode 2 also changes alpha, to 0.6 from the vertex or 0.7 from
    // the constant.
    for (int mode = 0; mode <= 2; ++mode)
        for (bool constant : {false, true})
        {
            state.colorMaterialMode = mode;
            state.noVertexColor = constant;
            float expected[4];
            Expected(expected);
            EXPECT_TRUE(PixelNear(Draw(), expected, 3))
                << "mode " << mode << (constant ? " constant colour" : "");
        }
}

// ---------------------------------------------------------------------------------------------------
// Texture-coordinate generation

TEST_F(D3D11FixedFunctionPixels, GeneratedCoordinatesPickTheTexelTheCPUNames)
{
    // A 4x4 texture whose texel (x, y) is (30 + 60x, 30 + 60y, 0).
    std::vector<UInt32> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texels.push_back(Rgba(30 + 60 * x, 30 + 60 * y, 0, 255));
    SetTexture(0, 4, 4, texels);
    state.stageCount = 1;
    // Operation 0 passes its first source through, so the pixel is the sampled texel itself and
    // its red and green levels tell which one was picked.
    state.colorCombiners[0] = state.alphaCombiners[0] = Combiner(0, kTexture, 0);
    SetTranslation(0.3f, -0.7f, -3);
    // The vector already has unit length (0.2304 + 0.1296 + 0.64 = 1), so normalising it in the
    // shader does not change the expected coordinates. Its components all differ, which exposes
    // swapped axes.
    const float n[3] = {0.48f, 0.36f, 0.8f};
    std::memcpy(normal, n, sizeof(n));
    uv1[0] = 0.3f;
    uv1[1] = 0.8f;

    // The generated vectors at the centre pixel, from the eye-space position P, normal N and reflection R.
    const float p[3] = {0.3f, -0.7f, -3};
    float view[3] = {-p[0], -p[1], -p[2]};
    Normalize3(view);
    const float nDotV = Dot3(n, view);
    float r[3];
    // Reflects the direction to the eye about the normal: R = 2 (N.V) N - V. For the sphere map, R
    // is then scaled by m and moved by 0.5 so that it falls between 0 and 1.
    for (int c = 0; c < 3; ++c)
        r[c] = 2 * nDotV * n[c] - view[c];
    const float m = 0.5f / std::sqrt(r[0] * r[0] + r[1] * r[1] + (r[2] + 1) * (r[2] + 1));
    // The centre pixel of the 8x8 target is at clip (0.125, -0.125): object position times kTiny.
    const struct
    {
        const char* name;
        int mode;
        float x, y;
        // Object-space coordinates are around 1/8192, so they need 1024 times the scale of the
        // others to matter at all. The product 2 / kTiny * 0.125 * kTiny is 0.25.
        float scale;
        bool projected;
    } kCases[] = {
        {"texture-coordinate set 1", 1, uv1[0], uv1[1], 2, false},
        {"set 1, projected", 1, uv1[0], uv1[1], 2, true},
        {"sphere map", 8, r[0] * m + 0.5f, r[1] * m + 0.5f, 2, false},
        {"object space", 9, 0.125f * kTiny, -0.125f * kTiny, 2 / kTiny, false},
        {"eye-space position", 10, p[0], p[1], 2, false},
        {"reflection", 11, r[0], r[1], 2, false},
        {"normal", 12, n[0], n[1], 2, false},
    };
    int target = 0;
    for (const auto& c : kCases)
    {
        state.SetTexGen(0, c.mode);
        state.projectedStageMask = c.projected ? 1 : 0;
        // The texture matrix scales the generated vector and moves it onto the centre of a texel that
        // changes from case to case; projected, every row is doubled and w = 2 divides it out again.
        const int tx = target % 4, ty = (target + 1) % 4;
        // The targets run (0, 1), (1, 2), (2, 3), (3, 0) and start again. Neighbouring cases never
        // share a texel, so a result left over from the case before fails.
        ++target;
        float* matrix = matrices[kShaderInstanceMatTexture0];
        // Started afresh each time, because the projected case doubles the entire matrix and later
        // cases would inherit that.
        SetIdentity(matrix);
        matrix[0] = matrix[5] = c.scale;
        // The offset cancels the scaled coordinate and adds the texel centre. In the first case 2
        // * 0.3 = 0.6 and the offset is 0.125 - 0.6, which leaves 0.125, the middle of column 0. A
        // texel reaches 1/8 to each side, so with a scale of 2 a coordinate wrong by more than
        // 1/16 picks another texel.
        matrix[12] = (tx + 0.5f) / 4 - c.scale * c.x;
        matrix[13] = (ty + 0.5f) / 4 - c.scale * c.y;
        if (c.projected)
            for (int i = 0; i < 16; ++i)
                matrix[i] *= 2;
        const UInt32 pixel = Draw();
        EXPECT_EQ(texels[4 * ty + tx], pixel) << c.name << std::hex << ": got " << pixel;
    }
}

// Cube stages sample with the whole direction, 3D stages with three coordinates.
TEST_F(D3D11FixedFunctionPixels, CubeAndVolumeStagesSampleWithThreeCoordinates)
{
    state.stageCount = 1;
    state.colorCombiners[0] = state.alphaCombiners[0] = Combiner(0, kTexture, 0);
    SetTranslation(0, 0, -3);

    // Six 1x1 faces; the eye-space normal picks the face of its major axis.
    UInt32 faces[6];
    D3D11_SUBRESOURCE_DATA faceData[6];
    for (int f = 0; f < 6; ++f)
    {
        // Both red and green change from face to face, so a wrong face gives a different pixel and
        // never an accidental match.
        faces[f] = Rgba(20 + 40 * f, 200 - 30 * f, 50, 255);
        faceData[f] = {&faces[f], 4, 0};
    }
    D3D11_TEXTURE2D_DESC cubeDesc = {};
    cubeDesc.Width = cubeDesc.Height = cubeDesc.MipLevels = 1;
    // A cube map is an array of six 2D textures with the cube flag set. The flag also makes the
    // view created without a description a cube view, which the shader's sampler needs.
    cubeDesc.ArraySize = 6;
    cubeDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    cubeDesc.SampleDesc.Count = 1;
    cubeDesc.Usage = D3D11_USAGE_IMMUTABLE;
    cubeDesc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    cubeDesc.MiscFlags = D3D11_RESOURCE_MISC_TEXTURECUBE;
    ID3D11Texture2D* cube = nullptr;
    ASSERT_TRUE(SUCCEEDED(GetD3D11Device()->CreateTexture2D(&cubeDesc, faceData, &cube)));
    SetTextureView(0, cube);
    state.cubeStageMask = 1;
    // The normal is used as the lookup direction. The texture matrix is still the identity, so it
    // arrives unchanged, and the model-view translation does not affect it.
    state.SetTexGen(0, 12);
    const struct
    {
        float normal[3];
        int face; // +x, -x, +y, -y, +z, -z
    } kDirections[] = {{{0.48f, 0.36f, 0.8f}, 4}, {{-0.8f, 0.36f, 0.48f}, 1}, {{0.36f, -0.8f, -0.48f}, 3}};
    // The component with the largest magnitude decides: (-0.8, 0.36, 0.48) picks -x, face 1,
    // although its other components are positive. The three directions cover one face of each
    // axis.
    for (const auto& direction : kDirections)
    {
        std::memcpy(normal, direction.normal, sizeof(normal));
        EXPECT_EQ(faces[direction.face], Draw()) << "face " << direction.face;
    }

    // Two 1x1 slices; the texture matrix moves the third coordinate of set 1 onto one or the other.
    const UInt32 slices[2] = {Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255)};
    D3D11_TEXTURE3D_DESC volumeDesc = {
        1, 1, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // Row pitch and slice pitch are both 4 bytes, since a slice is a single texel. The two array
    // elements are therefore the two slices in order.
    const D3D11_SUBRESOURCE_DATA volumeData = {slices, 4, 4};
    ID3D11Texture3D* volume = nullptr;
    ASSERT_TRUE(SUCCEEDED(GetD3D11Device()->CreateTexture3D(&volumeDesc, &volumeData, &volume)));
    SetTextureView(0, volume);
    // Starting again from the default state clears the cube mask, which would otherwise still mark
    // stage 0 as a cube stage beside the volume mask.
    state = FixedFunctionStateD3D11();
    state.stageCount = 1;
    state.colorCombiners[0] = state.alphaCombiners[0] = Combiner(0, kTexture, 0);
    state.volumeStageMask = 1;
    state.SetTexGen(0, 1);
    uv1[0] = 0.3f;
    uv1[1] = 0.8f;
    for (int slice = 0; slice < 2; ++slice)
    {
        // Coordinate set 1 has only two components and its third is 0, so the translation alone
        // picks the depth: 0.25 and 0.75 are the centres of the two slices.
        matrices[kShaderInstanceMatTexture0][14] = 0.25f + 0.5f * slice;
        EXPECT_EQ(slices[slice], Draw()) << "slice " << slice;
    }
}

// ---------------------------------------------------------------------------------------------------
// Combiners

// One combiner on the CPU: channel 0 rgba, 1 rgb, 2 alpha, into r0.
void CombineOnCPU(UInt32 word, int channel, int stage, const float texture[4], const float constant[4],
                  const float primary[4], float r0[4])
{
    // The result is computed in full before r0 is written, since r0 may be one of the sources. For
    // separate words the caller runs the colour pass first and the alpha pass second.
    const TextureCombinerD3D11 combiner = DecodeTextureCombiner(word);
    const int operation = combiner.operation;
    // The dot-product operations ignore the split between colour and alpha. In a colour word they
    // write all four channels, and in an alpha word they do nothing, so the alpha already there
    // stays.
    if (operation == 6 || operation == 7)
    {
        if (channel == 2)
            return;
        channel = 0;
    }
    float sources[3][4];
    for (int k = 0; k < 3; ++k)
    {
        // Stage 0 has no previous stage, so its previous colour is read as the vertex colour.
        // Reading r0 would not do in the alpha pass, as a dot product in the colour pass may
        // already have changed its alpha.
        const int kind = combiner.sourceKinds[k] == 0 && stage == 0 ? 3 : combiner.sourceKinds[k];
        const float* source = kind == 0 ? r0 : kind == 1 ? texture : kind == 2 ? constant : primary;
        const int operand = combiner.operands[k];
        for (int c = 0; c < 4; ++c)
        {
            // Operand 0 takes the channel itself, 1 repeats alpha in every channel, 2 is one minus
            // the channel and 3 is one minus alpha.
            const float value = operand == 1 || operand == 3 ? source[3] : source[c];
            sources[k][c] =
                operand == 2 || operand == 3 ? 1.0f - (operand == 3 ? source[3] : source[c]) : value;
        }
    }
    const float* s0 = sources[0];
    const float* s1 = sources[1];
    // The third source counts only through its alpha, taken after its operand was applied, so an
    // inverted operand inverts the factor.
    const float factor = sources[2][3];
    float value[4];
    float dot = 0;
    // All four channels enter the sum, alpha included. For the texture (0.8, 0.4, 0.2, 0.6) and
    // the constant (0.7, 0.3, 0.3, 0.6) it is 0.06 + 0.02 + 0.06 + 0.01 = 0.15, and the result
    // after the factor 4 is 0.6.
    for (int c = 0; c < 4; ++c)
        dot += (s0[c] - 0.5f) * (s1[c] - 0.5f);
    for (int c = 0; c < 4; ++c)
    {
        switch (operation)
        {
        case 0:
            value[c] = s0[c];
            break;
        case 1:
            value[c] = s0[c] * s1[c];
            break;
        case 2:
            value[c] = s0[c] + s1[c];
            break;
        case 3:
            value[c] = s0[c] + s1[c] - 0.5f;
            break;
        case 4:
            value[c] = s0[c] - s1[c];
            break;
        case 5:
            // A factor of 1 gives source 0 and a factor of 0 gives source 1.
            value[c] = (s0[c] - s1[c]) * factor + s1[c];
            break;
        case 6:
            // Differs from operation 7 only in alpha, which is taken from source 0 instead of the
            // dot product.
            value[c] = c < 3 ? 4 * dot : s0[3];
            break;
        case 7:
            value[c] = 4 * dot;
            break;
        case 8:
            value[c] = s0[c] * factor + s1[c];
            break;
        case 9:
            value[c] = s0[c] * factor - s1[c];
            break;
        case 10:
            value[c] = s0[c] * factor + s1[c] - 0.5f;
            break;
        default:
            value[c] = r0[c];
            break;
        }
    }
    // The scale is applied last and nothing is clamped, so the next stage reads values above 1 as
    // they are. In the inverted-operands case stage 0 hands on a red of 0.3 + 0.8 = 1.1. PixelNear
    // clamps the final result.
    for (int c = 0; c < 4; ++c)
        if (channel == 0 || (channel == 1 && c < 3) || (channel == 2 && c == 3))
            r0[c] = value[c] * float(combiner.scale);
}

TEST_F(D3D11FixedFunctionPixels, CombinerStagesMatchTheCPU)
{
    const UInt32 textureColours[2] = {Rgba(204, 102, 51, 153), Rgba(64, 128, 192, 255)};
    // With one texel and clamped addressing, any coordinate samples the same colour, so the
    // coordinate sets play no part in these cases.
    SetTexture(0, 1, 1, {textureColours[0]});
    SetTexture(1, 1, 1, {textureColours[1]});
    SetVector(kShaderVecFFTextureEnvColor0, 0.7f, 0.3f, 0.3f, 0.6f);
    SetVector(kShaderVecFFTextureEnvColor0 + 1, 0.2f, 0.4f, 0.6f, 0.3f);
    color = Rgba(255, 128, 64, 204);
    const struct
    {
        const char* name;
        int stages;
        UInt32 words[2][2]; // colour, alpha of each stage
    } kCases[] = {
        {"stage 0's previous is the vertex colour",
         1,
         {{Combiner(1, kTexture, kPrevious), Combiner(1, kTexture, kPrevious)}}},
        {"dot3 colour takes source 0's alpha",
         1,
         {{Combiner(6, kTexture, kConstant), Combiner(6, kTexture, kConstant)}}},
        {"colour from one minus the constant's alpha, alpha from the texture",
         1,
         {{Combiner(1, kConstant | kOneMinusAlpha, kPrevious), Combiner(0, kTexture | kAlpha, 0)}}},
        {"dot3 into rgba", 1, {{Combiner(7, kConstant, kTexture), Combiner(7, kConstant, kTexture)}}},
        {"dot3 on stage 0's alpha channel leaves the vertex colour's alpha",
         1,
         {{Combiner(1, kTexture, kConstant), Combiner(7, kTexture, kConstant)}}},
        {"dot3 on the alpha channel leaves the alpha",
         2,
         {{Combiner(1, kTexture, kPrevious), Combiner(1, kTexture, kPrevious)},
          {Combiner(3, kPrevious, kTexture), Combiner(7, kTexture, kConstant)}}},
        {"lerp by the constant's alpha, then subtract at scale 2",
         2,
         {{Combiner3(0, kTexture, kPrimary, kConstant, 0), Combiner3(0, kTexture, kPrimary, kConstant, 0)},
          {Combiner(4, kPrevious, kTexture | kAlpha, 2), Combiner(0, kPrevious, 0, 2)}}},
        {"inverted operands, multiply-add by one minus alpha, scale 4",
         2,
         {{Combiner(2, kConstant | kOneMinusColor, kPrimary | kAlpha),
           Combiner(1, kTexture | kOneMinusAlpha, kPrimary)},
          {Combiner3(1, kTexture | kOneMinusColor, kPrevious, kConstant, 1),
           Combiner(1, kPrevious, kConstant, 4)}}},
        {"multiply-subtract and signed multiply-add",
         2,
         {{Combiner3(3, kTexture, kConstant | kAlpha, kPrimary, 0),
           Combiner3(3, kTexture, kConstant | kAlpha, kPrimary, 0)},
          {Combiner3(2, kPrevious, kTexture, kPrimary, 3), Combiner3(2, kPrevious, kTexture, kPrimary, 3)}}},
    };
    for (const auto& c : kCases)
    {
        // A fresh state for each case keeps the second stage's words of a two-stage case out of
        // the one-stage case that may follow.
        state = FixedFunctionStateD3D11();
        state.stageCount = c.stages;
        // Stage 0's previous colour is the vertex colour.
        float primary[4], texture[2][4], r0[4];
        for (int channel = 0; channel < 4; ++channel)
        {
            primary[channel] = r0[channel] = Channel(color, channel);
            texture[0][channel] = Channel(textureColours[0], channel);
            texture[1][channel] = Channel(textureColours[1], channel);
        }
        for (int stage = 0; stage < c.stages; ++stage)
        {
            const UInt32 colour = c.words[stage][0], alpha = c.words[stage][1];
            state.colorCombiners[stage] = colour;
            state.alphaCombiners[stage] = alpha;
            const float* constant = Vector(kShaderVecFFTextureEnvColor0 + stage);
            // Equal words stand for one operation on all four channels. Different words are
            // applied to colour and alpha in turn, and the order matters when the colour word is a
            // dot product, because the alpha pass then overwrites the alpha it wrote.
            if (colour == alpha)
                CombineOnCPU(colour, 0, stage, texture[stage], constant, primary, r0);
            else
            {
                CombineOnCPU(colour, 1, stage, texture[stage], constant, primary, r0);
                CombineOnCPU(alpha, 2, stage, texture[stage], constant, primary, r0);
            }
        }
        EXPECT_TRUE(PixelNear(Draw(), r0, 3)) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------------
// Alpha test and fog

TEST_F(D3D11FixedFunctionPixels, AlphaTestKeepsWhatTheFunctionPasses)
{
    const struct
    {
        // Only 0 and 255 are used because they convert to exactly 0.0 and 1.0. The equality
        // functions therefore have an exact answer, with no rounding in between.
        int alpha; // vertex colour alpha, 0-255
        float reference;
    } kInputs[] = {{0, 0.5f}, {255, 0.5f}, {255, 1.0f}};
    // The three inputs put alpha below, above and exactly at the reference, so every comparison
    // meets each outcome it can have. Functions 0 and 8 both let everything through.
    for (int function = 0; function <= 8; ++function)
    {
        state.alphaTestFunction = function;
        int kept = 0;
        for (const auto& input : kInputs)
        {
            color = Rgba(255, 255, 255, input.alpha);
            SetVector(kShaderVecFFAlphaTestReference, input.reference, 0, 0, 0);
            const float a = float(input.alpha) / 255.0f, ref = input.reference;
            const bool passes[9] = {true, false, a<ref, a == ref, a <= ref, a> ref, a != ref, a >= ref, true};
            const UInt32 pixel = Draw();
            // The colour is white even where alpha is 0, so a kept pixel is 0x00FFFFFF and can be
            // told from a discarded one, which leaves 0.
            EXPECT_EQ(passes[function] ? color : 0u, pixel)
                << "function " << function << " alpha " << input.alpha << " reference " << ref;
            kept += pixel != 0 ? 1 : 0;
        }
        if (function == 1)
        {
            EXPECT_EQ(0, kept) << "never";
        }
    }
}

TEST_F(D3D11FixedFunctionPixels, FogModesBlendTowardsTheFogColourByEyeDistance)
{
    color = Rgba(255, 0, 0, 255);
    // The quad lies straight ahead, so its depth and its distance from the eye are both 2 and the
    // test gives the same answer for either measure.
    SetTranslation(0, 0, -2);
    const float fogColour[4] = {0, 0, 1, 1};
    const float start = 1, end = 4, density = 0.4f, distance = 2;
    const struct
    {
        int mode;
        // The share of the quad's own colour that remains: about 0.67 for linear, 0.45 for
        // exponential and 0.53 for squared exponential fog. They are far enough apart that a
        // mixed-up mode exceeds the tolerance of 2 levels.
        float factor;
    } kCases[] = {{1, (end - distance) / (end - start)},
                  {2, std::exp(-density * distance)},
                  {3, std::exp(-(density * distance) * (density * distance))}};
    for (const auto& c : kCases)
    {
        SetFog(c.mode, start, end, density, fogColour);
        // Red fades by the factor while the blue fog colour takes the rest. Both colours have an
        // alpha of 1, so alpha does not change.
        const float expected[4] = {c.factor, 0, 1 - c.factor, 1};
        EXPECT_TRUE(PixelNear(Draw(), expected, 2)) << "fog mode " << c.mode;
    }
}

// ---------------------------------------------------------------------------------------------------
// Through the device object

// The device's setters fill the built-in values and its draw preparation the pair's two buffers: a lit,
// fogged immediate quad at (0, 0, -3) in eye space, under a point light two units in front of it.
TEST(D3D11FixedFunctionDevice, LitFoggedImmediateQuadGivesTheCPUColour)
{
    // The test creates a device of its own, so the context shared by the other tests is shut down
    // first and the arguments are reset to their defaults.
    ShutdownD3D11();
    SetD3D11TestArguments({});
    GfxDeviceD3D11* device = CreateD3D11GfxDevice();
    ASSERT_NE(nullptr, device);
    D3D11ScreenModeResult result;
    EXPECT_TRUE(SetD3D11ScreenMode(*device, GetD3D11TestWindow(), kD3D11TestWidth, kD3D11TestHeight, 60,
                                   false, 0, 0, result));
    device->SetBackBufferSize(kD3D11TestWidth, kD3D11TestHeight);
    RenderSurfaceHandle backBuffer = nullptr;
    device->SetRenderTargets(1, &backBuffer, nullptr, 0);
    device->SetViewport(0, 0, kD3D11TestWidth, kD3D11TestHeight);
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.0f);
    GfxDepthState depth;
    depth.depthWrite = false;
    // Depth plays no part in the result: each fragment passes and nothing is written. Culling is
    // off below, so the winding of the quad does not matter either.
    depth.depthFunc = kFuncAlways;
    device->SetDepthState(device->CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device->SetRasterState(device->CreateRasterState(raster));

    // The world matrix collapses the quad onto (0, 0, -3); the projection spreads it over the screen.
    float world[16], projection[16], identity[16];
    SetIdentity(world);
    SetIdentity(projection);
    SetIdentity(identity);
    // World and projection cancel out on the screen: a corner at 1 shrinks to 1/1024 and grows
    // back to 1. In eye space the quad is almost a point, so the light and fog values are the same
    // at each corner.
    world[0] = world[5] = kTiny;
    world[14] = -3;
    projection[0] = projection[5] = 1 / kTiny;
    // Clip-space depth becomes 0 whatever the eye-space depth is. With the identity's 1 here the
    // quad would be at depth -3 and be clipped away.
    projection[10] = 0;
    device->SetViewMatrix(identity); // a new view resets the world matrix
    device->SetWorldMatrix(world);
    device->SetProjectionMatrix(projection);

    const float ambient[4] = {0.2f, 0.3f, 0.4f, 1}, diffuse[4] = {0.8f, 0.6f, 0.4f, 1},
                black[4] = {0, 0, 0, 1}, emission[4] = {0.05f, 0.1f, 0, 1},
                modelAmbient[4] = {0.25f, 0.25f, 0.25f, 1};
    // Black specular and specular lighting switched off below leave only ambient, diffuse and
    // emission in the expected colour.
    device->SetMaterial(ambient, diffuse, black, emission, 0);
    device->SetAmbient(modelAmbient);
    GfxVertexLight light = {};
    // Two units in front of the quad, which is at z = -3. The range of 3 is given as a distance
    // here, whereas the shader constants hold its square.
    light.position[2] = -1;
    light.position[3] = 1;
    light.color[0] = light.color[1] = light.color[2] = light.color[3] = 0.6f;
    light.range = 3;
    light.quadAtten = 0.25f;
    light.spotAngle = -1;
    light.type = 2;
    device->SetLight(0, light);
    device->DisableLights(1);
    device->SetFFLighting(true, false, 0);
    const float density = 0.3f, distance = 3;
    GfxFogParams fog = {kFogExp2, {0, 0, 1, 1}, 0, 1, density};
    device->SetFog(fog);

    device->Clear(1, black, 1.0f, 0);
    device->ImmediateBegin(kPrimitiveQuads);
    // The corners follow the edge of the quad, as the quad primitive needs; a zigzag order would
    // make it cross itself.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const float(&corner)[2] : corners)
    {
        device->ImmediateNormal(0, 0, 1);
        device->ImmediateVertex(corner[0], corner[1], 0);
    }
    device->ImmediateEnd();
    UInt8 pixel[4] = {};
    // The pixel is copied into a local array while the device exists. The device is deleted right
    // after, and the comparison below works on local values only.
    EXPECT_TRUE(device->CaptureScreenshot(kD3D11TestWidth / 2, kD3D11TestHeight / 2, 1, 1, pixel));
    ENGINE_DELETE(device, kMemGfxDevice);

    // N.L = 1 at a squared distance of 4 (inside the squared range 9): half the light's colour.
    const float f = std::exp(-(density * distance) * (density * distance));
    float expected[4];
    for (int c = 0; c < 3; ++c)
    {
        // For red this is 0.05 + 0.05 + 0.8 * 0.6 * 0.5 = 0.34. The fog factor exp(-0.81) is about
        // 0.44, so about 0.15 of red remains. Lighting is clamped before fog is mixed in.
        const float lit = Saturate(ambient[c] * modelAmbient[c] + emission[c] + diffuse[c] * 0.6f * 0.5f);
        expected[c] = lit * f + fog.color[c] * (1 - f);
    }
    expected[3] = 1;
    UInt32 packed = 0;
    // The bytes arrive with red first, so on a little-endian machine the copy gives the 0xAABBGGRR
    // layout that PixelNear expects.
    std::memcpy(&packed, pixel, 4);
    EXPECT_TRUE(PixelNear(packed, expected, 3));
}
} // namespace d3d11_ff_tests
