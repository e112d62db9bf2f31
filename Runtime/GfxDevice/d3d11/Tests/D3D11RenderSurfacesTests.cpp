// Render surfaces on Wine's Direct3D 11: the objects they are made of, what binding them leaves in the
// context, and the pixels drawn into them against values worked out on the CPU.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d11/D3D11Caps.h"
#include "Runtime/GfxDevice/d3d11/D3D11RenderSurfaces.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/GfxDevice/d3d11/Portable/FeatureLevelsD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{
// The device object's side, as far as surfaces use it: a table of registered textures and a record of
// what was asked of it.
class TestSurfaceTable : public RenderSurfaceTableD3D11
{
public:
    // Holds exactly what a surface passed when it registered its texture. The pointers are
    // borrowed: no reference is taken, so they are good only while the surface that owns them
    // exists.
    struct Entry
    {
        ID3D11Resource* texture;
        ID3D11ShaderResourceView* shaderView;
        ID3D11UnorderedAccessView* randomWriteView;
        bool shadowMap;
    };
    void AddTexture(TextureID id, ID3D11Resource* texture, ID3D11ShaderResourceView* shaderView,
                    ID3D11UnorderedAccessView* randomWriteView, bool shadowMap) override
    {
        // emplace leaves an existing entry alone, so an id registered a second time without
        // RemoveTexture in between keeps its first views.
        textures.emplace(id, Entry{texture, shaderView, randomWriteView, shadowMap});
    }
    void RemoveTexture(TextureID id) override { textures.erase(id); }
    // Only records the id and touches no context slot. Tests compare the recorded order as well,
    // for example depth 12 before colour 11 after one bind.
    void UnbindTextureEverywhere(TextureID id) override { unbound.push_back(id); }
    // Gives null both for an unknown id and for a texture registered without a random-write view.
    ID3D11UnorderedAccessView* FindTextureRandomWriteView(TextureID id) override
    {
        auto found = textures.find(id);
        return found == textures.end() ? nullptr : found->second.randomWriteView;
    }
    // The class itself adds nothing to this map; a test puts a view in directly under the id it
    // will ask for.
    ID3D11UnorderedAccessView* FindComputeBufferRandomWriteView(ComputeBufferID id) override
    {
        auto found = buffers.find(id);
        return found == buffers.end() ? nullptr : found->second;
    }
    bool GetSRGBWrite() override { return sRGBWrite; }
    void CountRenderTextureChange() override { ++changes; }

    // The maps and counters are public so that tests can both prepare them and check them after a
    // call.
    std::map<TextureID, Entry> textures;
    std::map<ComputeBufferID, ID3D11UnorderedAccessView*> buffers;
    std::vector<TextureID> unbound;
    // Stands for the device's sRGB-write state. Flipping it changes nothing in the context until
    // targets are bound or restored again.
    bool sRGBWrite = false;
    // Setting up the fixture binds the back buffer too, so tests compare with a value taken
    // beforehand and not with zero.
    int changes = 0;
};

// Every render-texture format the tables have, allowed for the length of a test.
class AllFormatsAllowed
{
public:
    // The whole capability structure is copied before the loop alters it, so it must already be
    // filled when this object is made.
    AllFormatsAllowed() : m_Saved(GetGraphicsCaps())
    {
        // A format counts as supported when the table gives it a non-zero linear view format:
        // format 0 gives 28 and is allowed, format 4 gives 0 and stays off.
        for (int format = 0; format < GraphicsCaps::kRenderTextureFormatCount; ++format)
            GetGraphicsCaps().supportsRenderTextureFormat[format] =
                GetRenderTextureViewFormat(format, false) != 0;
    }
    // Restoring the whole structure also undoes capability changes a test made meanwhile, such as
    // switching off render textures or a single format.
    ~AllFormatsAllowed() { GetGraphicsCaps() = m_Saved; }

private:
    GraphicsCaps m_Saved;
};

// Gives each test a filled set of capabilities, a fresh record of bound targets and the back
// buffer as the starting target. Surfaces made through Color and Depth belong to the fixture; a
// test that destroys a surface itself creates it directly instead.
class D3D11RenderSurfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureD3D11TestContext();
        m_Formats = std::make_unique<AllFormatsAllowed>(); // after the capabilities are filled
        // The remembered targets are forgotten before the back buffer is bound, so this bind
        // cannot be skipped as unchanged because of what an earlier test left behind.
        ResetRenderSurfaceStateD3D11();
        BindBackBuffer();
    }
    void TearDown() override
    {
        // The back buffer comes first: destroying a surface that is still the active target logs a
        // warning and switches targets by itself.
        BindBackBuffer();
        for (RenderSurfaceHandle& surface : m_Surfaces)
            DestroyRenderSurface(surface, table);
        // State is reset once the surfaces are gone, and the capabilities are put back last, after
        // everything that was created under them.
        ResetRenderSurfaceStateD3D11();
        m_Formats.reset();
    }

    // Makes a colour surface of depth 1 and keeps its handle for TearDown. The caller gets a copy,
    // so destroying through that copy would leave the stored handle pointing at a dead surface.
    // Volumes need another depth and so bypass this helper.
    RenderSurfaceHandle Color(TextureID id, int width, int height, int format, UInt32 flags = 0,
                              int dimension = kTexDim2D)
    {
        m_Surfaces.push_back(CreateRenderColorSurface(id, width, height, 1, dimension, flags, format, table));
        EXPECT_NE(nullptr, m_Surfaces.back());
        return m_Surfaces.back();
    }
    // The depth counterpart of Color, with the same ownership: the stored handle is destroyed in
    // TearDown and the returned one is a copy.
    RenderSurfaceHandle Depth(TextureID id, int width, int height, UInt32 flags = 0,
                              int dimension = kTexDim2D)
    {
        m_Surfaces.push_back(CreateRenderDepthSurface(id, width, height, dimension, flags, 2, table));
        EXPECT_NE(nullptr, m_Surfaces.back());
        return m_Surfaces.back();
    }
    // Returns what SetRenderTargets returns: true when the targets were bound, false when the same
    // set was already remembered and force was not given. The size it reports is dropped here;
    // tests that check it call SetRenderTargets themselves.
    bool Bind(std::vector<RenderSurfaceHandle> colors, RenderSurfaceHandle depth, int face = 0,
              bool force = false)
    {
        int width = 0, height = 0;
        return SetRenderTargets(int(colors.size()), colors.data(), depth, face, width, height, table, force);
    }
    // One null colour handle with a null depth handle stands for the back buffer. The bind is not
    // forced, so it is subject to the same check for an unchanged set as any other.
    void BindBackBuffer()
    {
        RenderSurfaceHandle none = nullptr;
        int width = 0, height = 0;
        SetRenderTargets(1, &none, nullptr, 0, width, height, table, false);
    }

    // Passed to each create, bind and destroy call of a test, so registrations and unbinds of the
    // whole test gather in one place.
    TestSurfaceTable table;
    std::vector<RenderSurfaceHandle> m_Surfaces; // destroyed after each test

private:
    std::unique_ptr<AllFormatsAllowed> m_Formats;
};

// The first target view and the depth view the context holds (released here; pointers only compared).
std::pair<ID3D11RenderTargetView*, ID3D11DepthStencilView*> BoundViews()
{
    ID3D11RenderTargetView* target = nullptr;
    ID3D11DepthStencilView* depth = nullptr;
    // The call adds a reference to each view it returns, hence the releases below. The context
    // holds its own reference while a view is bound, which lets tests clear through these pointers
    // right after the call.
    GetD3D11Context()->OMGetRenderTargets(1, &target, &depth);
    if (target != nullptr)
        target->Release();
    if (depth != nullptr)
        depth->Release();
    return {target, depth};
}

// An unchecked cast from the opaque handle to the structure behind it; a null handle gives a null
// record.
RenderSurfaceD3D11* Record(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceD3D11*>(handle);
}

// One subresource's texels, row after row, through a staging copy.
std::vector<UInt8> ReadSubresource(ID3D11Resource* resource, UINT subresource, int bytesPerTexel)
{
    // The cast requires a 2D texture or a cube, which is a 2D array; a volume must not be passed.
    ID3D11Texture2D* source = static_cast<ID3D11Texture2D*>(resource);
    D3D11_TEXTURE2D_DESC desc;
    source->GetDesc(&desc);
    // Subresources are numbered mip + slice * mip count, so the remainder is the mip. In a 4x4
    // texture with 3 levels, subresource 1 is mip 1 and 2x2; in a cube with one level, subresource
    // 3 is face 3 at full size.
    const UINT mip = subresource % desc.MipLevels;
    // Shifting can reach zero on the shorter side: a 16x4 texture at mip 3 gives 4 >> 3 = 0, while
    // the level is still one texel high.
    desc.Width = std::max(1u, desc.Width >> mip);
    desc.Height = std::max(1u, desc.Height >> mip);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    // A staging texture may have no bind flags, and the mip-generation flag requires some, so both
    // are cleared along with setting CPU read access.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D11Texture2D* staging = nullptr;
    std::vector<UInt8> texels;
    // On failure the result is empty, which callers notice by checking the size before they index
    // it.
    if (FAILED(GetD3D11Device()->CreateTexture2D(&desc, nullptr, &staging)))
        return texels;
    GetD3D11Context()->CopySubresourceRegion(staging, 0, 0, 0, 0, resource, subresource, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped;
    // Mapping for reading without the do-not-wait flag blocks until the copy and the drawing
    // before it are finished, so no explicit flush is needed.
    if (SUCCEEDED(GetD3D11Context()->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        for (UINT y = 0; y < desc.Height; ++y)
        {
            // The driver may pad rows, so RowPitch can exceed width * bytesPerTexel. Copying row
            // by row drops the padding: an 8-texel row of 4-byte texels adds 32 bytes whatever the
            // pitch is.
            const UInt8* row = static_cast<const UInt8*>(mapped.pData) + y * mapped.RowPitch;
            texels.insert(texels.end(), row, row + desc.Width * bytesPerTexel);
        }
        GetD3D11Context()->Unmap(staging, 0);
    }
    staging->Release();
    return texels;
}

// Reads one texel as a little-endian number, so red lies in the lowest byte and opaque red is
// 0xFF0000FF. bytes may be at most 4, narrower texels leave the upper bits zero, and index must
// lie inside the data.
UInt32 TexelAt(const std::vector<UInt8>& texels, size_t index, int bytes)
{
    UInt32 value = 0;
    std::memcpy(&value, texels.data() + index * bytes, bytes);
    return value;
}

// A clear goes straight to the view: it ignores the viewport and does not need the view to be
// bound, so tests use it on targets that are not active as well.
void ClearViewTo(ID3D11RenderTargetView* view, float r, float g, float b, float a)
{
    const float colour[4] = {r, g, b, a};
    GetD3D11Context()->ClearRenderTargetView(view, colour);
}

// Shader immediates are written as raw 32-bit words, so the bits are copied and not converted:
// 0.5f becomes 0x3F000000.
UInt32 FloatBits(float value)
{
    UInt32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// A full-target triangle at depth z whose pixel program writes one constant colour per target: the
// vertex program passes the position through, the pixel program moves immediates into o0..o(n-1).
class ConstantColorDraw
{
public:
    explicit ConstantColorDraw(const std::vector<std::array<float, 4>>& colours)
    {
        DXBCBuilder* pixel = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
        // Output i is declared as SV_Target i in register i, so the order of the colours is the
        // order of the targets in the bind.
        for (size_t i = 0; i < colours.size(); ++i)
            pixel->DeclareOutput("SV_Target", int(i), int(i), 4);
        DXBCCodeEmitter& pixelCode = pixel->GetCodeEmitter();
        for (size_t i = 0; i < colours.size(); ++i)
        {
            // Writes one instruction per target, mov o[i], immediate; the mask 15 selects all four
            // components. The closing ret is left to Create, which adds it for both constructors.
            pixelCode.EmitOp(kDXBCOpMov, false);
            pixelCode.EmitDst('o', int(i), 15);
            pixelCode.EmitImm4(FloatBits(colours[i][0]), FloatBits(colours[i][1]), FloatBits(colours[i][2]),
                               FloatBits(colours[i][3]));
        }
        Create(pixel);
    }
    // Another pixel program (its builder is taken and destroyed here, its ret added).
    explicit ConstantColorDraw(DXBCBuilder* pixel) { Create(pixel); }

    // Finishes the pixel program, pairs it with the pass-through vertex program and makes the
    // device objects. It takes ownership of the builder, so the caller must not touch it
    // afterwards. Failures are reported but do not stop it; objects that were not made stay null.
    void Create(DXBCBuilder* pixel)
    {
        ID3D11Device* device = GetD3D11Device();
        DXBCBuilder* vertex = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
        vertex->DeclareInput("POSITION", 0, 0, 4);
        vertex->DeclareOutput("SV_POSITION", 0, 0, 4);
        DXBCCodeEmitter& vertexCode = vertex->GetCodeEmitter();
        vertexCode.EmitOp(kDXBCOpMov, false);
        vertexCode.EmitDst('o', 0, 15);
        vertexCode.EmitSrc('v', 0, kDXBCSwizzleXYZW, false);
        vertexCode.EmitOp(kDXBCOpRet, false);
        size_t vertexSize = 0;
        // The finished bytes are a separate allocation that outlives its builder and is freed with
        // std::free below.
        UInt8* vertexCodeBytes = vertex->Finish(vertexSize);
        DestroyDXBCBuilder(vertex);

        DXBCCodeEmitter& pixelCode = pixel->GetCodeEmitter();
        pixelCode.EmitOp(kDXBCOpRet, false);
        size_t pixelSize = 0;
        UInt8* pixelCodeBytes = pixel->Finish(pixelSize);
        DestroyDXBCBuilder(pixel);

        EXPECT_TRUE(SUCCEEDED(device->CreateVertexShader(vertexCodeBytes, vertexSize, nullptr, &m_Vertex)));
        EXPECT_TRUE(SUCCEEDED(device->CreatePixelShader(pixelCodeBytes, pixelSize, nullptr, &m_Pixel)));
        // One four-float position at offset 0 of slot 0, matching both the vertex program's
        // POSITION input and the rows of the vertex array in Draw.
        const D3D11_INPUT_ELEMENT_DESC element = {
            "POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
        EXPECT_TRUE(
            SUCCEEDED(device->CreateInputLayout(&element, 1, vertexCodeBytes, vertexSize, &m_Layout)));
        // Only now can the bytes go: creating the input layout still reads the vertex program's
        // input signature from them.
        std::free(vertexCodeBytes);
        std::free(pixelCodeBytes);
    }
    // Objects still set in the context survive this, because the context keeps references of its
    // own.
    ~ConstantColorDraw()
    {
        for (IUnknown* object : std::initializer_list<IUnknown*>{m_Vertex, m_Pixel, m_Layout, m_Buffer})
            if (object != nullptr)
                object->Release();
    }

    // Draws into whatever is bound, over width x height pixels, at depth z.
    void Draw(int width, int height, float z)
    {
        ID3D11DeviceContext* context = GetD3D11Context();
        // The long edge runs from (-1, 3) to (3, -1) and passes through (1, 1), so the triangle
        // covers the whole clip square. The order is clockwise, which the default rasterizer state
        // takes as front-facing. With w = 1 and a 0 to 1 viewport depth, z is the depth that gets
        // written.
        const float vertices[3][4] = {{-1, -1, z, 1}, {-1, 3, z, 1}, {3, -1, z, 1}};
        // The depth is baked into the vertices, so each draw makes a new buffer and lets go of the
        // previous one.
        if (m_Buffer != nullptr)
            m_Buffer->Release();
        D3D11_BUFFER_DESC desc = {sizeof(vertices), D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
        D3D11_SUBRESOURCE_DATA data = {vertices, 0, 0};
        ASSERT_TRUE(SUCCEEDED(GetD3D11Device()->CreateBuffer(&desc, &data, &m_Buffer)));
        const UINT stride = sizeof(vertices[0]), offset = 0;
        context->IASetVertexBuffers(0, 1, &m_Buffer, &stride, &offset);
        context->IASetInputLayout(m_Layout);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->VSSetShader(m_Vertex, nullptr, 0);
        context->PSSetShader(m_Pixel, nullptr, 0);
        // Null selects the default states, so nothing left behind by other code can blend, cull or
        // mask the result.
        context->RSSetState(nullptr);
        context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
        context->OMSetDepthStencilState(nullptr, 0); // depth test less, writes on
        // The viewport starts at the top left corner, so a size smaller than the target limits the
        // draw: 8 x 4 on an 8 x 8 target fills just the upper half.
        const D3D11_VIEWPORT viewport = {0, 0, float(width), float(height), 0, 1};
        context->RSSetViewports(1, &viewport);
        context->Draw(3, 0);
    }

private:
    ID3D11VertexShader* m_Vertex = nullptr;
    ID3D11PixelShader* m_Pixel = nullptr;
    ID3D11InputLayout* m_Layout = nullptr;
    ID3D11Buffer* m_Buffer = nullptr;
};

// Rounds to the nearest step, halves upwards: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and so
// 64. The value must lie in 0 to 1; nothing is clamped here.
UInt8 Unorm8(float value)
{
    return UInt8(std::lround(value * 255.0f));
}
} // namespace

// ---- Objects of the surfaces -----------------------------------------------------------------------

TEST(D3D11RenderSurfaceFormats, TableColumns)
{
    // The second argument chooses between the linear and the sRGB column: format 0 is viewed as 28
    // or 29, both over a texture of format 27.
    EXPECT_EQ(28, GetRenderTextureViewFormat(0, false));
    EXPECT_EQ(29, GetRenderTextureViewFormat(0, true));
    EXPECT_EQ(27, GetRenderTextureTypelessFormat(0));
    EXPECT_EQ(46, GetRenderTextureShaderViewFormat(1, false));
    EXPECT_EQ(56, GetRenderTextureShaderViewFormat(3, true));
    EXPECT_EQ(11, GetRenderTextureShaderViewFormat(10, true));
    EXPECT_EQ(43, GetRenderTextureViewFormat(19, false));
    // Entries the table lacks and an index outside it give 0 and not an error. AllFormatsAllowed
    // relies on that to leave such formats unsupported.
    for (int missing : {4, 5, 6, 7, 9, 20, -1})
        EXPECT_EQ(0, GetRenderTextureViewFormat(missing, false)) << missing;
}

TEST_F(D3D11RenderSurfaces, ColorSurfaceObjectsAndRegistration)
{
    // Texture id 0 means the surface is a target only: it gets no shader view, no random-write
    // view and no entry in the table.
    RenderSurfaceD3D11* plain = Record(Color(0, 16, 8, 0));
    ASSERT_NE(nullptr, plain->texture);
    EXPECT_NE(nullptr, plain->targetViews[0]);
    // The alternative view shows the same texels in the other colour space, so that binding can
    // follow the sRGB-write state.
    EXPECT_NE(nullptr, plain->altTargetViews[0]);
    EXPECT_EQ(nullptr, plain->shaderView);
    EXPECT_EQ(nullptr, plain->randomWriteView);
    EXPECT_TRUE(table.textures.empty());
    D3D11_TEXTURE2D_DESC desc;
    static_cast<ID3D11Texture2D*>(plain->texture)->GetDesc(&desc);
    // The texture has the typeless format, which is what allows a linear and an sRGB view of the
    // same memory.
    EXPECT_EQ(DXGI_FORMAT(27), desc.Format);
    EXPECT_EQ(UINT(D3D11_BIND_RENDER_TARGET), desc.BindFlags);
    EXPECT_EQ(1u, desc.MipLevels);

    // Depth as a colour format: sampled, never a target.
    RenderSurfaceD3D11* depthColor = Record(Color(5, 16, 8, 1));
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_EQ(nullptr, depthColor->targetViews[face]);
        EXPECT_EQ(nullptr, depthColor->altTargetViews[face]);
    }
    ASSERT_NE(nullptr, depthColor->shaderView);
    D3D11_SHADER_RESOURCE_VIEW_DESC view;
    depthColor->shaderView->GetDesc(&view);
    EXPECT_EQ(DXGI_FORMAT(46), view.Format);
    ASSERT_EQ(1u, table.textures.count(5));
    EXPECT_EQ(depthColor->shaderView, table.textures[5].shaderView);
    EXPECT_FALSE(table.textures[5].shadowMap);

    // Mip-mapped sRGB random-write: full chain, sRGB sampling, linear mip view and unordered access.
    RenderSurfaceD3D11* mipped =
        Record(Color(6, 16, 4, 0, kSurfaceMipmappedD3D11 | kSurfaceSRGBD3D11 | kSurfaceRandomWriteD3D11));
    static_cast<ID3D11Texture2D*>(mipped->texture)->GetDesc(&desc);
    // The longer side sets the length of the chain: 16, 8, 4, 2, 1 makes five levels although the
    // height reaches 1 at the third.
    EXPECT_EQ(5u, desc.MipLevels);
    // Direct3D accepts this flag only together with the render-target and shader-resource
    // bindings, both of which are checked next.
    EXPECT_EQ(UINT(D3D11_RESOURCE_MISC_GENERATE_MIPS), desc.MiscFlags);
    EXPECT_EQ(UINT(D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS),
              desc.BindFlags);
    mipped->shaderView->GetDesc(&view);
    EXPECT_EQ(DXGI_FORMAT(29), view.Format);
    ASSERT_NE(nullptr, mipped->mipShaderView);
    mipped->mipShaderView->GetDesc(&view);
    EXPECT_EQ(DXGI_FORMAT(28), view.Format);
    ASSERT_NE(nullptr, mipped->randomWriteView);
    EXPECT_EQ(mipped->randomWriteView, table.textures[6].randomWriteView);
    D3D11_RENDER_TARGET_VIEW_DESC target;
    // The first view follows the surface's own colour space and the alternative is the opposite
    // one, so here they are 29 and 28.
    mipped->targetViews[0]->GetDesc(&target);
    EXPECT_EQ(DXGI_FORMAT(29), target.Format);
    mipped->altTargetViews[0]->GetDesc(&target);
    EXPECT_EQ(DXGI_FORMAT(28), target.Format);

    // A cube: a target view per face, each one slice of the array.
    RenderSurfaceD3D11* cube = Record(Color(0, 8, 8, 0, 0, kTexDimCube));
    // A cube fills all six view slots, one for each array slice, so binding a face comes down to
    // choosing an index.
    for (int face = 0; face < 6; ++face)
    {
        ASSERT_NE(nullptr, cube->targetViews[face]);
        cube->targetViews[face]->GetDesc(&target);
        EXPECT_EQ(D3D11_RTV_DIMENSION_TEXTURE2DARRAY, target.ViewDimension);
        EXPECT_EQ(UINT(face), target.Texture2DArray.FirstArraySlice);
        EXPECT_EQ(1u, target.Texture2DArray.ArraySize);
    }

    // A volume: one target view over every slice.
    RenderSurfaceD3D11* volume =
        Record(m_Surfaces.emplace_back(CreateRenderColorSurface(0, 8, 4, 3, kTexDim3D, 0, 11, table)));
    // The volume is created directly because Color fixes the depth at 1. Its handle still goes
    // into m_Surfaces, so TearDown destroys it.
    ASSERT_NE(nullptr, volume);
    ASSERT_NE(nullptr, volume->targetViews[0]);
    EXPECT_EQ(nullptr, volume->targetViews[1]);
    volume->targetViews[0]->GetDesc(&target);
    EXPECT_EQ(D3D11_RTV_DIMENSION_TEXTURE3D, target.ViewDimension);
    EXPECT_EQ(0u, target.Texture3D.FirstWSlice);
    EXPECT_EQ(DXGI_FORMAT(2), target.Format);

    // Without render textures nothing is made.
    GetGraphicsCaps().hasRenderToTexture = false;
    // The refusal comes as a null handle, so there is nothing to destroy afterwards.
    EXPECT_EQ(nullptr, CreateRenderColorSurface(1, 4, 4, 1, kTexDim2D, 0, 0, table));
    EXPECT_EQ(nullptr, CreateRenderDepthSurface(1, 4, 4, kTexDim2D, 0, 2, table));
    // Switched back on so that the next null can come only from the single format being
    // unsupported. That format's flag may stay off, since the fixture restores the capabilities in
    // TearDown.
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().supportsRenderTextureFormat[2] = false;
    EXPECT_EQ(nullptr, CreateRenderColorSurface(1, 4, 4, 1, kTexDim2D, 0, 2, table));
}

TEST_F(D3D11RenderSurfaces, DepthSurfaceObjects)
{
    RenderSurfaceD3D11* depth = Record(Depth(8, 16, 8));
    ASSERT_NE(nullptr, depth->depthView);
    D3D11_TEXTURE2D_DESC desc;
    // The texture, its depth view and its shader view have three different formats: a typeless one
    // for the memory, and one each for writing depth and for sampling it.
    static_cast<ID3D11Texture2D*>(depth->texture)->GetDesc(&desc);
    EXPECT_EQ(DXGI_FORMAT(44), desc.Format);
    D3D11_SHADER_RESOURCE_VIEW_DESC view;
    depth->shaderView->GetDesc(&view);
    EXPECT_EQ(DXGI_FORMAT(46), view.Format);
    EXPECT_FALSE(table.textures[8].shadowMap);

    // The shadow-map flag selects another family of formats, 53 for the texture, 55 for depth and
    // 56 for sampling, and is passed on to the table with the registration.
    RenderSurfaceD3D11* shadow = Record(Depth(9, 16, 8, kSurfaceShadowMapD3D11));
    static_cast<ID3D11Texture2D*>(shadow->texture)->GetDesc(&desc);
    EXPECT_EQ(DXGI_FORMAT(53), desc.Format);
    D3D11_DEPTH_STENCIL_VIEW_DESC depthView;
    shadow->depthView->GetDesc(&depthView);
    EXPECT_EQ(DXGI_FORMAT(55), depthView.Format);
    shadow->shaderView->GetDesc(&view);
    EXPECT_EQ(DXGI_FORMAT(56), view.Format);
    EXPECT_TRUE(table.textures[9].shadowMap);

    // The no-view flag counts only below 11.0.
    RenderSurfaceD3D11* noView = Record(Depth(0, 4, 4, kSurfaceNoDepthViewD3D11));
    // On the fixture's device the flag has no effect. The same request on the lower levels tested
    // below leaves depthView null.
    EXPECT_NE(nullptr, noView->depthView);
}

// Creation and binding that depend on the feature level, each on a device made at that level.
TEST(D3D11RenderSurfaceLevels, SRGBViewsAndTextureFormatsFollowTheLevel)
{
    // One row per feature level: the option that forces it, the level expected from it, the view
    // format bound while sRGB writes are on, and the formats of the colour and depth textures.
    struct
    {
        const char* option;
        int level;
        DXGI_FORMAT boundWithSRGBWrite;
        DXGI_FORMAT colorTexture, depthTexture;
    } const cases[] = {
        {"-force-feature-level-9-3", kD3D11LevelIndex9_3, DXGI_FORMAT(28), DXGI_FORMAT(28),
         DXGI_FORMAT(45)},
        {"-force-feature-level-10-0", kD3D11LevelIndex10_0, DXGI_FORMAT(29), DXGI_FORMAT(27),
         DXGI_FORMAT(44)},
        {"-force-feature-level-10-1", kD3D11LevelIndex10_1, DXGI_FORMAT(29), DXGI_FORMAT(27),
         DXGI_FORMAT(44)},
    };
    // The device shared with the other tests must go first, since each case below starts a device
    // of its own.
    ShutdownD3D11();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.option);
        // The remembered targets belonged to the previous device, so they are forgotten before a
        // new one exists.
        ResetRenderSurfaceStateD3D11();
        SetD3D11TestArguments({c.option});
        ASSERT_TRUE(InitializeD3D11WithoutLevel9Probe());
        // The capabilities have to describe the new device before AllFormatsAllowed saves and
        // changes them. The check after it proves that the forced level was really reached.
        InitD3D11Caps(GetD3D11Device(), GetGraphicsCaps());
        ASSERT_EQ(c.level, GetGraphicsCaps().featureLevelIndex);
        AllFormatsAllowed formats;
        TestSurfaceTable table;
        table.sRGBWrite = true;

        RenderSurfaceHandle color = CreateRenderColorSurface(3, 8, 8, 1, kTexDim2D, 0, 0, table);
        RenderSurfaceHandle depth = CreateRenderDepthSurface(4, 8, 8, kTexDimCube, 0, 2, table);
        RenderSurfaceHandle noView =
            CreateRenderDepthSurface(0, 8, 8, kTexDim2D, kSurfaceNoDepthViewD3D11, 2, table);
        ASSERT_NE(nullptr, color);
        ASSERT_NE(nullptr, depth);
        D3D11_TEXTURE2D_DESC desc;
        static_cast<ID3D11Texture2D*>(Record(color)->texture)->GetDesc(&desc);
        // At 9.3 the texture takes the view format 28 itself; from 10.0 on it is the typeless 27,
        // which allows both colour spaces.
        EXPECT_EQ(c.colorTexture, desc.Format);
        static_cast<ID3D11Texture2D*>(Record(depth)->texture)->GetDesc(&desc);
        EXPECT_EQ(c.depthTexture, desc.Format);
        // A cube's depth is a cube on every level.
        EXPECT_EQ(6u, desc.ArraySize);
        EXPECT_EQ(kTexDimCube, Record(depth)->dimension);
        // All three levels lie below 11.0, so the no-view flag is honoured in each case.
        EXPECT_EQ(nullptr, Record(noView)->depthView);
        // Depth is sampled from 10.0 on only; it is registered on every level.
        EXPECT_EQ(c.level >= kD3D11LevelIndex10_0, Record(depth)->shaderView != nullptr);
        EXPECT_EQ(1u, table.textures.count(4));

        // An sRGB surface is viewed (and sampled) linearly where the level has no typeless textures.
        RenderSurfaceHandle sRGBColor =
            CreateRenderColorSurface(5, 8, 8, 1, kTexDim2D, kSurfaceSRGBD3D11, 0, table);
        ASSERT_NE(nullptr, Record(sRGBColor)->targetViews[0]);
        ASSERT_NE(nullptr, Record(sRGBColor)->shaderView);
        D3D11_SHADER_RESOURCE_VIEW_DESC shaderView;
        Record(sRGBColor)->shaderView->GetDesc(&shaderView);
        EXPECT_EQ(c.level >= kD3D11LevelIndex10_0 ? DXGI_FORMAT(29) : DXGI_FORMAT(28), shaderView.Format);

        // A linear target drawn with sRGB writes: the sRGB view where the level has one.
        RenderSurfaceHandle plainDepth = CreateRenderDepthSurface(0, 8, 8, kTexDim2D, 0, 2, table);
        int width = 0, height = 0;
        // The colour surface is linear while the table reports sRGB writes, so the choice of view
        // must come from that state: format 29 from 10.0 on, and 28 at 9.3.
        EXPECT_TRUE(SetRenderTargets(1, &color, plainDepth, 0, width, height, table, false));
        ID3D11RenderTargetView* bound = nullptr;
        GetD3D11Context()->OMGetRenderTargets(1, &bound, nullptr);
        ASSERT_NE(nullptr, bound);
        D3D11_RENDER_TARGET_VIEW_DESC view;
        bound->GetDesc(&view);
        bound->Release();
        EXPECT_EQ(c.boundWithSRGBWrite, view.Format);

        // The context and the record are both emptied before the surfaces are destroyed. Otherwise
        // the bound colour surface would count as active, and destroying it would switch to the
        // back buffer.
        GetD3D11Context()->OMSetRenderTargets(0, nullptr, nullptr);
        ResetRenderSurfaceStateD3D11();
        for (RenderSurfaceHandle* surface : {&color, &sRGBColor, &depth, &noView, &plainDepth})
            DestroyRenderSurface(*surface, table);
        // The surfaces hold objects of this device, so they were destroyed before it is shut down.
        ShutdownD3D11();
    }
    // Without this, the last forced level would also apply to the next device made by a later
    // test.
    SetD3D11TestArguments({});
    ResetRenderSurfaceStateD3D11();
}

// ---- Binding -----------------------------------------------------------------------------------------

TEST_F(D3D11RenderSurfaces, SameTargetsTwiceMakeOneCallForcedTwo)
{
    RenderSurfaceHandle color = Color(11, 8, 8, 0);
    RenderSurfaceHandle depth = Depth(12, 8, 8);
    // Creating surfaces and binding the back buffer may already have left entries, so the list is
    // emptied and the counter is read just before the call under test.
    table.unbound.clear();
    const int changes = table.changes;
    int width = 0, height = 0;
    EXPECT_TRUE(SetRenderTargets(1, &color, depth, 0, width, height, table, false));
    EXPECT_EQ(8, width);
    EXPECT_EQ(changes + 1, table.changes);
    // Targets are never left bound as textures.
    EXPECT_EQ((std::vector<TextureID>{12, 11}), table.unbound);
    EXPECT_EQ(Record(color)->targetViews[0], BoundViews().first);
    EXPECT_EQ(Record(depth)->depthView, BoundViews().second);
    EXPECT_EQ(Record(color), GetActiveRenderColorSurface(0));
    EXPECT_EQ(Record(depth), GetActiveRenderDepthSurface());
    EXPECT_EQ(Record(color)->targetViews[0], GetCurrentTargetViewD3D11());

    // Something else binds behind the module's back: an unchanged set does not notice, a forced one does.
    GetD3D11Context()->OMSetRenderTargets(0, nullptr, nullptr);
    // Zeroed so that the check after the call shows the size being reported even when nothing is
    // bound.
    width = height = 0;
    EXPECT_FALSE(SetRenderTargets(1, &color, depth, 0, width, height, table, false));
    EXPECT_EQ(8, width);
    // The unforced call trusts the remembered set and does not ask the context, so the targets
    // stay off. Code that binds directly must therefore force the next bind.
    EXPECT_EQ(nullptr, BoundViews().first);
    EXPECT_TRUE(SetRenderTargets(1, &color, depth, 0, width, height, table, true));
    EXPECT_EQ(Record(color)->targetViews[0], BoundViews().first);

    // A change of sRGB writes is a change of binding: the view of the other colour space.
    table.sRGBWrite = true;
    EXPECT_TRUE(Bind({color}, depth));
    // The handles are the same and nothing is forced, yet the bind happens, because the sRGB-write
    // state is part of what is compared.
    EXPECT_EQ(Record(color)->altTargetViews[0], BoundViews().first);

    // The back buffer: remembered as none, and bound again only when asked.
    BindBackBuffer();
    // sRGB writes are still on at this point, so the back buffer's secondary view is the one
    // bound.
    EXPECT_EQ(GetD3D11BackBufferColor().renderTargetViewSecondary, BoundViews().first);
    EXPECT_EQ(GetD3D11BackBufferDepth().depthStencilView, BoundViews().second);
    // The active surface reads as null for the back buffer, while the current surface gives the
    // back buffer's own record. Callers must choose the function that fits.
    EXPECT_EQ(nullptr, GetActiveRenderColorSurface(0));
    EXPECT_EQ(GetBackBufferColorSurfaceD3D11(), GetCurrentColorSurfaceD3D11());
    table.sRGBWrite = false;
    // Changing the state alone binds nothing. Restoring binds the remembered targets again, here
    // the back buffer, with the view that fits the new state.
    RestoreRenderTargets(table);
    EXPECT_EQ(GetD3D11BackBufferColor().renderTargetView, BoundViews().first);
}

TEST_F(D3D11RenderSurfaces, TakingATargetTextureOffGoesThroughTheRecord)
{
    RenderSurfaceHandle first = Color(25, 8, 8, 0);
    RenderSurfaceHandle second = Color(26, 8, 8, 0);
    ASSERT_TRUE(Bind({first, second}, nullptr));
    // No bound target uses texture 27, so the call reports false and leaves the context untouched.
    EXPECT_FALSE(UnbindRenderTargetsUsingD3D11(27));
    EXPECT_EQ(Record(first)->targetViews[0], BoundViews().first);

    // The second target's texture counts too; the targets stay remembered.
    EXPECT_TRUE(UnbindRenderTargetsUsingD3D11(26));
    // Only the second target matched, but the first is gone from the context too: the targets are
    // taken off as a set.
    EXPECT_EQ(nullptr, BoundViews().first);
    EXPECT_EQ(Record(second), GetActiveRenderColorSurface(1));
    // Asking for the same targets again binds them again.
    EXPECT_TRUE(Bind({first, second}, nullptr));
    ID3D11RenderTargetView* views[2] = {};
    GetD3D11Context()->OMGetRenderTargets(2, views, nullptr);
    for (ID3D11RenderTargetView* view : views)
        if (view != nullptr)
            view->Release();
    EXPECT_EQ(Record(first)->targetViews[0], views[0]);
    EXPECT_EQ(Record(second)->targetViews[0], views[1]);
    // The bind above made the record and the context agree again, so the same unforced request is
    // once more skipped.
    EXPECT_FALSE(Bind({first, second}, nullptr));

    BindBackBuffer();
    // Texture 25 was a target earlier, but the record now holds the back buffer, so there is
    // nothing to take off.
    EXPECT_FALSE(UnbindRenderTargetsUsingD3D11(25));
}

TEST_F(D3D11RenderSurfaces, LeavingAMipmappedTargetMakesItsMipsOnce)
{
    // 4x4 gives the levels 4, 2 and 1. Mip 1 is the one watched, because its content can come only
    // from mip generation.
    RenderSurfaceHandle mipped = Color(21, 4, 4, 0, kSurfaceMipmappedD3D11);
    RenderSurfaceHandle other = Color(0, 4, 4, 0);
    RenderSurfaceHandle depth = Depth(0, 4, 4);
    ID3D11Resource* texture = Record(mipped)->texture;
    ASSERT_TRUE(Bind({mipped}, depth));
    ClearViewTo(BoundViews().first, 1, 0, 0, 1);
    // Mip 1 (2x2) is still empty while drawn into.
    EXPECT_EQ(0u, TexelAt(ReadSubresource(texture, 1, 4), 0, 4));

    ASSERT_TRUE(Bind({other}, depth));
    // Binding another target is what fills the mips. Texel 3 is the last of the 2x2 level, so the
    // red has reached its far corner.
    EXPECT_EQ(0xFF0000FFu, TexelAt(ReadSubresource(texture, 1, 4), 3, 4));

    // Level 0 changes without the surface being bound again: leaving the other target and then the
    // back buffer again makes no new mips of it.
    ClearViewTo(Record(mipped)->targetViews[0], 0, 1, 0, 1);
    BindBackBuffer();
    Bind({other}, depth);
    BindBackBuffer();
    // Mip 1 is still red although level 0 is green by now, which shows that the mips were not made
    // again. Generation follows from leaving the surface as a target, not from its content having
    // changed.
    EXPECT_EQ(0xFF0000FFu, TexelAt(ReadSubresource(texture, 1, 4), 0, 4));
    EXPECT_EQ(0xFF00FF00u, TexelAt(ReadSubresource(texture, 0, 4), 0, 4));
}

TEST_F(D3D11RenderSurfaces, RandomWriteTargetsFollowTheColourTargets)
{
    RenderSurfaceHandle color = Color(31, 8, 8, 0);
    RenderSurfaceHandle writable = Color(32, 8, 8, 0, kSurfaceRandomWriteD3D11);
    RenderSurfaceHandle depth = Depth(0, 8, 8);
    EXPECT_FALSE(ClearRandomWriteTargets(table));

    // The slot and the id are only noted here; the view is looked up in the table when targets are
    // next bound.
    SetRandomWriteTargetTexture(2, 32);
    ASSERT_TRUE(Bind({color}, depth));
    ID3D11RenderTargetView* targets[2] = {};
    ID3D11UnorderedAccessView* views[7] = {};
    // Colour targets and random-write views share one range of output slots. One colour target
    // takes slot 0, so reading starts at slot 1 and views[i] is slot i + 1; the texture set at
    // slot 2 appears as views[1].
    GetD3D11Context()->OMGetRenderTargetsAndUnorderedAccessViews(2, targets, nullptr, 1, 7, views);
    EXPECT_EQ(Record(color)->targetViews[0], targets[0]);
    EXPECT_EQ(nullptr, targets[1]);
    EXPECT_EQ(nullptr, views[0]);
    EXPECT_EQ(Record(writable)->randomWriteView, views[1]);
    for (int i = 2; i < 7; ++i)
        EXPECT_EQ(nullptr, views[i]);
    // The query added a reference to each view it returned, and these two are the non-null ones.
    for (IUnknown* object : std::initializer_list<IUnknown*>{targets[0], views[1]})
        if (object != nullptr)
            object->Release();

    // A buffer at the same slot replaces the texture.
    SetRandomWriteTargetBuffer(2, 77);
    table.buffers[77] = Record(writable)->randomWriteView; // any view stands for the buffer's
    // Forced because the colour and depth surfaces are those already bound. The buffer's view was
    // put in the table after the slot was set, which works because the lookup happens during the
    // bind.
    ASSERT_TRUE(Bind({color}, depth, 0, true));
    GetD3D11Context()->OMGetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 1, 7, views);
    EXPECT_EQ(Record(writable)->randomWriteView, views[1]);
    if (views[1] != nullptr)
        views[1]->Release();

    // Clearing rebinds the colour target without them.
    EXPECT_TRUE(ClearRandomWriteTargets(table));
    GetD3D11Context()->OMGetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 1, 7, views);
    for (ID3D11UnorderedAccessView* view : views)
        EXPECT_EQ(nullptr, view);
    EXPECT_EQ(Record(color)->targetViews[0], BoundViews().first);
    // The first clear emptied the slots, so a second one finds nothing, binds nothing and reports
    // false.
    EXPECT_FALSE(ClearRandomWriteTargets(table));

    // Slots past the four are ignored.
    SetRandomWriteTargetTexture(4, 32);
    SetRandomWriteTargetBuffer(-1, 77);
    // Valid slots are 0 to 3. Had either 4 or -1 been stored, there would be something to clear
    // and this would return true.
    EXPECT_FALSE(ClearRandomWriteTargets(table));
}

TEST_F(D3D11RenderSurfaces, DestroyingTheActiveTargetWarnsAndBindsTheBackBuffer)
{
    // Created without the fixture's helpers, because this test destroys both surfaces itself and
    // TearDown would otherwise do it a second time.
    RenderSurfaceHandle color = CreateRenderColorSurface(41, 8, 8, 1, kTexDim2D, 0, 0, table);
    RenderSurfaceHandle depth = CreateRenderDepthSurface(42, 8, 8, kTexDim2D, 0, 2, table);
    ASSERT_TRUE(Bind({color}, depth));
    table.unbound.clear();
    // The handle is captured by reference, since destroying a surface also sets the caller's
    // handle to null.
    const std::string log = CaptureD3D11Log([&] { DestroyRenderSurface(color, table); });
    EXPECT_NE(std::string::npos,
              log.find("RenderTexture warning: Destroying active render texture. Switching to main context."))
        << log;
    EXPECT_EQ(nullptr, color);
    EXPECT_EQ(GetD3D11BackBufferColor().renderTargetView, BoundViews().first);
    EXPECT_EQ(nullptr, GetActiveRenderColorSurface(0));
    EXPECT_EQ(0u, table.textures.count(41));
    // The destroyed texture is taken off the texture slots exactly once, and the switch to the
    // back buffer adds no id of its own.
    EXPECT_EQ((std::vector<TextureID>{41}), table.unbound);

    // An inactive surface goes quietly.
    const std::string quiet = CaptureD3D11Log([&] { DestroyRenderSurface(depth, table); });
    // The depth surface was bound beside the colour one, but the switch to the back buffer
    // replaced both, so by now it is inactive.
    EXPECT_EQ(std::string::npos, quiet.find("RenderTexture warning")) << quiet;
    EXPECT_TRUE(table.textures.empty());
    // A null handle is accepted and does nothing.
    RenderSurfaceHandle none = nullptr;
    DestroyRenderSurface(none, table);
}

// ---- Pixels -----------------------------------------------------------------------------------------

TEST_F(D3D11RenderSurfaces, MultipleTargetsGetTheirOwnColours)
{
    const std::array<float, 4> first = {1.0f, 0.5f, 0.25f, 1.0f};
    // The -2 shows that the float target stores values outside 0 to 1 unclamped. All four numbers
    // are exact in binary, so the bytes can be compared without a tolerance.
    const std::array<float, 4> second = {0.125f, 0.75f, -2.0f, 0.5f};
    ConstantColorDraw draw({first, second});
    RenderSurfaceHandle rgba = Color(0, 8, 4, 0);
    RenderSurfaceHandle floats = Color(0, 8, 4, 11);
    RenderSurfaceHandle depth = Depth(0, 8, 4);
    ASSERT_TRUE(Bind({rgba, floats}, depth));
    // A new depth texture has no defined content, and the default test is less; clearing to 1 lets
    // the draw at 0.5 pass everywhere.
    GetD3D11Context()->ClearDepthStencilView(Record(depth)->depthView, D3D11_CLEAR_DEPTH, 1.0f, 0);
    draw.Draw(8, 4, 0.5f);

    const std::vector<UInt8> bytes = ReadSubresource(Record(rgba)->texture, 0, 4);
    ASSERT_EQ(8u * 4 * 4, bytes.size());
    // Works out to 255, 128, 64, 255 in the memory order red, green, blue, alpha.
    const UInt8 expected[4] = {Unorm8(first[0]), Unorm8(first[1]), Unorm8(first[2]), Unorm8(first[3])};
    for (size_t pixel = 0; pixel < 32; ++pixel)
        ASSERT_EQ(0, std::memcmp(expected, &bytes[pixel * 4], 4)) << pixel;
    const std::vector<UInt8> values = ReadSubresource(Record(floats)->texture, 0, 16);
    ASSERT_EQ(8u * 4 * 16, values.size());
    for (size_t pixel = 0; pixel < 32; ++pixel)
        ASSERT_EQ(0, std::memcmp(second.data(), &values[pixel * 16], 16)) << pixel;
}

TEST_F(D3D11RenderSurfaces, CubeFacesAreDrawnOneAtATime)
{
    ConstantColorDraw draw(std::vector<std::array<float, 4>>{{0.0f, 1.0f, 0.0f, 1.0f}});
    RenderSurfaceHandle cube = Color(0, 4, 4, 0, 0, kTexDimCube);
    // The depth a cube render texture has (a point light's shadow map draws its faces with it).
    RenderSurfaceHandle depth = Depth(0, 4, 4, 0, kTexDimCube);
    // All the faces are cleared first, so that a draw landing on the wrong one would show up
    // against zero.
    for (int face = 0; face < 6; ++face)
        ClearViewTo(Record(cube)->targetViews[face], 0, 0, 0, 0);
    ASSERT_TRUE(Bind({cube}, depth, 3));
    ASSERT_NE(nullptr, BoundViews().second);
    // Cleared through the view that is actually bound, whichever one the bind chose for face 3.
    GetD3D11Context()->ClearDepthStencilView(BoundViews().second, D3D11_CLEAR_DEPTH, 1.0f, 0);
    draw.Draw(4, 4, 0.5f);
    // Face 7 is clamped to 5.
    ASSERT_TRUE(Bind({cube}, depth, 7));
    EXPECT_EQ(Record(cube)->targetViews[5], BoundViews().first);

    for (int face = 0; face < 6; ++face)
    {
        // The face number serves as the subresource index because this cube has a single mip
        // level.
        const std::vector<UInt8> texels = ReadSubresource(Record(cube)->texture, face, 4);
        ASSERT_EQ(64u, texels.size());
        for (size_t pixel = 0; pixel < 16; ++pixel)
            ASSERT_EQ(face == 3 ? 0xFF00FF00u : 0u, TexelAt(texels, pixel, 4)) << face << " " << pixel;
    }
}

// Depth written by one draw decides, by the depth test, which pixels later draws reach: the upper half
// holds z and rejects a draw just behind it, the lower half holds the clear value and takes it; a draw
// just in front of z reaches every pixel.
TEST_F(D3D11RenderSurfaces, DepthAndShadowMapTargetsHoldTheDrawnDepth)
{
    const std::array<float, 4> white = {1, 1, 1, 1}, red = {1, 0, 0, 1}, green = {0, 1, 0, 1};
    ConstantColorDraw drawWhite(std::vector<std::array<float, 4>>{white});
    ConstantColorDraw drawRed(std::vector<std::array<float, 4>>{red});
    ConstantColorDraw drawGreen(std::vector<std::array<float, 4>>{green});
    RenderSurfaceHandle color = Color(0, 8, 8, 0);
    const float z = 0.25f;
    // Runs the same sequence on an ordinary depth surface and on a shadow map, which use different
    // depth formats.
    for (UInt32 flags : {0u, kSurfaceShadowMapD3D11})
    {
        RenderSurfaceHandle depth = CreateRenderDepthSurface(50, 8, 8, kTexDim2D, flags, 2, table);
        ASSERT_NE(nullptr, depth);
        ASSERT_TRUE(Bind({color}, depth));
        // The colour surface is shared by both rounds, so it is cleared to keep the first round's
        // green out of the second.
        ClearViewTo(BoundViews().first, 0, 0, 0, 0);
        GetD3D11Context()->ClearDepthStencilView(BoundViews().second, D3D11_CLEAR_DEPTH, 1.0f, 0);
        drawWhite.Draw(8, 4, z); // the upper half only
        // Depth is now 0.251. In the upper half it is not less than the stored 0.25 and is
        // rejected; in the lower half it is less than 1, so those pixels turn red and store 0.251.
        drawRed.Draw(8, 8, z + 0.001f);
        std::vector<UInt8> texels = ReadSubresource(Record(color)->texture, 0, 4);
        ASSERT_EQ(256u, texels.size());
        // Pixels 0 to 31 are the first four rows of eight, the upper half.
        for (int pixel = 0; pixel < 64; ++pixel)
            ASSERT_EQ(pixel < 32 ? 0xFFFFFFFFu : 0xFF0000FFu, TexelAt(texels, pixel, 4))
                << flags << " " << pixel;
        // 0.249 is less than both stored depths, 0.25 above and 0.251 below, so the whole target
        // turns green.
        drawGreen.Draw(8, 8, z - 0.001f);
        texels = ReadSubresource(Record(color)->texture, 0, 4);
        for (int pixel = 0; pixel < 64; ++pixel)
            ASSERT_EQ(0xFF00FF00u, TexelAt(texels, pixel, 4)) << flags << " " << pixel;
        // Unbinding first keeps the destruction below from counting as that of an active target.
        BindBackBuffer();
        DestroyRenderSurface(depth, table);
    }
}

// The map's depth read back through its shader view, as a shadow collector reads it. The shadow map is
// bound the way render textures bind it: its colour surface in the shadow-map format (so with no target
// view) beside the map's depth. The upper half is drawn at 0.25, the lower keeps the clear value 1; one
// 1x1 float target per read takes the pixel program's result: the plain sample of a texel of each half,
// and the comparison against 0.5 (less: 1 where 0.5 lies in front of the stored depth).
TEST_F(D3D11RenderSurfaces, ShadowMapDepthIsReadThroughItsShaderView)
{
    ConstantColorDraw caster(std::vector<std::array<float, 4>>{{1, 1, 1, 1}});
    RenderSurfaceHandle color = Color(0, 8, 8, 3);
    RenderSurfaceHandle map = Depth(61, 8, 8, kSurfaceShadowMapD3D11);
    EXPECT_TRUE(Record(color)->targetViews[0] == nullptr);
    ASSERT_TRUE(Bind({color}, map));
    EXPECT_EQ(Record(map)->depthView, BoundViews().second);
    // The lower half is not drawn at all, so its expected value of 1 comes from this clear.
    GetD3D11Context()->ClearDepthStencilView(Record(map)->depthView, D3D11_CLEAR_DEPTH, 1.0f, 0);
    caster.Draw(8, 4, 0.25f);

    // Taken from the table and not from the surface's record, so the read goes through what was
    // registered under the id.
    ID3D11ShaderResourceView* view = table.textures[61].shaderView;
    ASSERT_NE(nullptr, view);
    D3D11_SAMPLER_DESC samplerDesc = {};
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    samplerDesc.MaxLOD = FLT_MAX;
    ID3D11SamplerState* samplers[2] = {};
    // Point filtering returns a single texel, so no read can mix the two halves.
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    samplerDesc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    ASSERT_TRUE(SUCCEEDED(GetD3D11Device()->CreateSamplerState(&samplerDesc, &samplers[0])));
    samplerDesc.Filter = D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT;
    // The comparison is reference < stored depth: 0.5 < 0.25 fails and gives 0 for the upper half,
    // 0.5 < 1 passes and gives 1 for the lower.
    samplerDesc.ComparisonFunc = D3D11_COMPARISON_LESS;
    ASSERT_TRUE(SUCCEEDED(GetD3D11Device()->CreateSamplerState(&samplerDesc, &samplers[1])));

    struct Read
    {
        bool compare;
        float v; // the texture coordinate's row: 0.25 the upper half, 0.75 the lower
        float expected;
    };
    const Read reads[] = {
        {false, 0.25f, 0.25f}, {false, 0.75f, 1.0f}, {true, 0.25f, 0.0f}, {true, 0.75f, 1.0f}};
    for (const Read& read : reads)
    {
        // A program is built for each read, since both the row and the kind of sample are fixed in
        // its instructions.
        DXBCBuilder* pixel = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
        // The last argument declares the sampler as a comparison sampler, so it has to agree with
        // the sample instruction chosen below.
        pixel->DeclareTexture(0, kDXBCTexture2D, read.compare);
        pixel->DeclareOutput("SV_Target", 0, 0, 4);
        DXBCCodeEmitter& code = pixel->GetCodeEmitter();
        // Puts 0.5 into r0 as the reference value. The plain sample does not use it.
        code.EmitOp(kDXBCOpMov, false);
        code.EmitDst('r', 0, 15);
        code.EmitImm4(FloatBits(0.5f), FloatBits(0.5f), FloatBits(0.5f), FloatBits(0.5f));
        // Samples into r1 at (0.5, v) from t0 with s0. The comparing form takes one operand more,
        // the reference in r0.x, which is appended after the sampler.
        code.EmitOp(read.compare ? kDXBCOpSampleCompareLevelZero : kDXBCOpSample, false);
        code.EmitDst('r', 1, 15);
        code.EmitImm4(FloatBits(0.5f), FloatBits(read.v), 0, 0);
        code.EmitSrc('t', 0, kDXBCSwizzleXYZW, false);
        code.EmitDst('s', 0, 0);
        if (read.compare)
            code.EmitSrc('r', 0, 0x00, false); // .x
        // Spreads r1.x over all outputs: depth and the comparison result both arrive in the first
        // component.
        code.EmitOp(kDXBCOpMov, false);
        code.EmitDst('o', 0, 15);
        code.EmitSrc('r', 1, 0x00, false);
        // Takes over the builder, adds the ret and destroys the builder, so pixel and code must
        // not be used after this.
        ConstantColorDraw reader(pixel);

        RenderSurfaceHandle result = Color(0, 1, 1, 14);
        // Binding the result also takes the map off as the depth target. This has to precede the
        // next call, because Direct3D will not keep a texture bound for reading while it is bound
        // for writing.
        ASSERT_TRUE(Bind({result}, nullptr));
        GetD3D11Context()->PSSetShaderResources(0, 1, &view);
        GetD3D11Context()->PSSetSamplers(0, 1, &samplers[read.compare ? 1 : 0]);
        reader.Draw(1, 1, 0.5f);
        ID3D11ShaderResourceView* none = nullptr;
        // Takes the map off the shader slot again, so that it does not stay bound for reading
        // after its read is done.
        GetD3D11Context()->PSSetShaderResources(0, 1, &none);
        const std::vector<UInt8> value = ReadSubresource(Record(result)->texture, 0, 4);
        ASSERT_EQ(4u, value.size());
        float got = 0.0f;
        std::memcpy(&got, value.data(), 4);
        // The tolerance covers the rounding of 0.25 in the map's depth format.
        EXPECT_NEAR(read.expected, got, 0.001f) << read.compare << " " << read.v;
    }
    for (ID3D11SamplerState* sampler : samplers)
        sampler->Release();
}
