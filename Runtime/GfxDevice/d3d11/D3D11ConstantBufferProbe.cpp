/*
 * Finds out by drawing whether programs made by the bytecode builder see the contents of a
 * constant buffer. It builds a vertex and a pixel program, covers a 1x1 target with one triangle
 * coloured by the constant, copies the pixel to a staging texture and compares it on the CPU. The
 * context's state is cleared before and after and not restored, so a caller has to set up its own
 * state again.
 */
#include "Runtime/GfxDevice/d3d11/D3D11ConstantBufferProbe.h"

#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"

#include <cstdlib>
#include <vector>

namespace
{
// The four values are distinct and non-zero, so swapped channels or the untouched black clear
// colour cannot pass for the constant.
const float kProbeConstant[4] = {0.25f, 0.5f, 0.75f, 1.0f};
// The constant as the 8-bit target stores it, and how far a channel may round.
const int kProbePixel[4] = {64, 128, 191, 255};
// 0.25 * 255 is 63.75 and is stored as 64, so 62 to 66 is accepted. Expected channels lie at least
// 63 apart, far more than the tolerance.
const int kProbeTolerance = 2;

// Ends both instruction streams, the model 4 one and the level 9 one. The builder is used up here
// and must not be touched afterwards.
std::vector<UInt8> FinishProgram(DXBCBuilder* builder)
{
    builder->GetCodeEmitter().EmitOp(kDXBCOpRet, false);
    builder->EmitOp9(kLevel9EndToken, false);
    return FinishAndDestroyDXBCBuilder(builder);
}

// mov o0, source0 in both models; for 'c' the source is the first constant of buffer 0 (c0 in level 9).
void MoveToOutput0(DXBCBuilder* builder, char sourceLetter)
{
    // Both streams must describe the same move, since the device's feature level decides which one
    // runs. The write mask 15 is 1 + 2 + 4 + 8, all four components.
    DXBCCodeEmitter& code = builder->GetCodeEmitter();
    code.EmitOp(kDXBCOpMov, false);
    code.EmitDst('o', 0, 15);
    code.EmitSrc(sourceLetter, 0, kDXBCSwizzleXYZW, false);
    builder->EmitOp9(GetLevel9Opcode(kDXBCOpMov), false);
    builder->EmitDst9('o', 0, 15);
    builder->EmitSrc9(sourceLetter, 0, kDXBCSwizzleXYZW, false);
}

// POSITION to the position output, in both models.
std::vector<UInt8> BuildPassThroughVertexProgram()
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    builder->DeclareInput("POSITION", 0, 0, 4);
    builder->DeclareOutput("SV_POSITION", 0, 0, 4);
    MoveToOutput0(builder, 'v');
    return FinishProgram(builder);
}

// The first constant of constant buffer 0 as the colour.
std::vector<UInt8> BuildConstantPixelProgram()
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
    builder->DeclareConstantBuffer(0, 1);
    builder->DeclareOutput("SV_Target", 0, 0, 4);
    MoveToOutput0(builder, 'c');
    return FinishProgram(builder);
}

// Everything the probe makes, released together.
struct ProbeObjects
{
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
    ID3D11InputLayout* layout = nullptr;
    ID3D11Buffer* vertices = nullptr;
    ID3D11Buffer* constants = nullptr;
    ID3D11RasterizerState* rasterizer = nullptr;
    ID3D11Texture2D* target = nullptr;
    ID3D11RenderTargetView* targetView = nullptr;
    ID3D11Texture2D* staging = nullptr;

    // Releasing in the destructor lets CreateProbeObjects return at the first failure without a
    // cleanup of its own. Objects go in the reverse of the order they were made.
    ~ProbeObjects()
    {
        ReleaseAndClear(staging);
        ReleaseAndClear(targetView);
        ReleaseAndClear(target);
        ReleaseAndClear(rasterizer);
        ReleaseAndClear(constants);
        ReleaseAndClear(vertices);
        ReleaseAndClear(layout);
        ReleaseAndClear(pixelShader);
        ReleaseAndClear(vertexShader);
    }
};

// An immutable buffer can't be written later, so its contents must be given here. The caller owns
// the result, which is null when the device refuses it.
ID3D11Buffer* CreateProbeBuffer(ID3D11Device* device, UINT bindFlags, const void* data, UINT size)
{
    D3D11_BUFFER_DESC description = {};
    description.ByteWidth = size;
    description.Usage = D3D11_USAGE_IMMUTABLE;
    description.BindFlags = bindFlags;
    const D3D11_SUBRESOURCE_DATA initial = {data, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    return SUCCEEDED(device->CreateBuffer(&description, &initial, &buffer)) ? buffer : nullptr;
}

// The programs, the geometry (one triangle over the whole target) and the 1x1 target with its copy.
bool CreateProbeObjects(ID3D11Device* device, ProbeObjects& objects)
{
    // The vertex bytecode is needed twice: the input layout below is checked against its input
    // signature.
    const std::vector<UInt8> vertexCode = BuildPassThroughVertexProgram();
    const std::vector<UInt8> pixelCode = BuildConstantPixelProgram();
    if (FAILED(device->CreateVertexShader(vertexCode.data(), vertexCode.size(), nullptr,
                                          &objects.vertexShader)) ||
        FAILED(device->CreatePixelShader(pixelCode.data(), pixelCode.size(), nullptr, &objects.pixelShader)))
        return false;
    const D3D11_INPUT_ELEMENT_DESC position = {
        "POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    if (FAILED(
            device->CreateInputLayout(&position, 1, vertexCode.data(), vertexCode.size(), &objects.layout)))
        return false;

    // The long edge runs from (-1, 3) to (3, -1) and passes through (1, 1), so the whole square
    // from -1 to 1 is covered.
    const float triangle[3][4] = {{-1, -1, 0, 1}, {-1, 3, 0, 1}, {3, -1, 0, 1}};
    objects.vertices = CreateProbeBuffer(device, D3D11_BIND_VERTEX_BUFFER, triangle, sizeof(triangle));
    objects.constants =
        CreateProbeBuffer(device, D3D11_BIND_CONSTANT_BUFFER, kProbeConstant, sizeof(kProbeConstant));
    D3D11_RASTERIZER_DESC rasterizer = {};
    rasterizer.FillMode = D3D11_FILL_SOLID;
    // Without culling the triangle's winding doesn't matter.
    rasterizer.CullMode = D3D11_CULL_NONE;
    rasterizer.DepthClipEnable = TRUE;
    if (objects.vertices == nullptr || objects.constants == nullptr ||
        FAILED(device->CreateRasterizerState(&rasterizer, &objects.rasterizer)))
        return false;

    D3D11_TEXTURE2D_DESC texture = {};
    texture.Width = texture.Height = 1;
    texture.MipLevels = texture.ArraySize = 1;
    texture.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    texture.SampleDesc.Count = 1;
    texture.Usage = D3D11_USAGE_DEFAULT;
    texture.BindFlags = D3D11_BIND_RENDER_TARGET;
    if (FAILED(device->CreateTexture2D(&texture, nullptr, &objects.target)) ||
        FAILED(device->CreateRenderTargetView(objects.target, nullptr, &objects.targetView)))
        return false;
    // Size and format stay as they are because CopyResource needs them to match. The target itself
    // has default usage and cannot be mapped.
    texture.Usage = D3D11_USAGE_STAGING;
    texture.BindFlags = 0;
    texture.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    return SUCCEEDED(device->CreateTexture2D(&texture, nullptr, &objects.staging));
}

bool PixelHoldsConstant(const UInt8* pixel)
{
    for (int channel = 0; channel < 4; ++channel)
    {
        if (std::abs(int(pixel[channel]) - kProbePixel[channel]) > kProbeTolerance)
            return false;
    }
    return true;
}
} // namespace

// False also covers objects that could not be made and a failed map, so it means the constant was
// not seen, not why.
bool D3D11ProgramsReadConstantBuffers(ID3D11Device* device, ID3D11DeviceContext* context)
{
    ProbeObjects objects;
    if (!CreateProbeObjects(device, objects))
        return false;

    const float clear[4] = {0, 0, 0, 0};
    // Leftover state such as blending, a scissor or another stage's program could change the pixel
    // and spoil the answer.
    context->ClearState();
    context->ClearRenderTargetView(objects.targetView, clear);
    context->OMSetRenderTargets(1, &objects.targetView, nullptr);
    const D3D11_VIEWPORT viewport = {0, 0, 1, 1, 0, 1};
    context->RSSetViewports(1, &viewport);
    context->RSSetState(objects.rasterizer);
    context->IASetInputLayout(objects.layout);
    // Four floats of position make 16 bytes, matching the layout's single element.
    const UINT stride = 4 * sizeof(float);
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &objects.vertices, &stride, &offset);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(objects.vertexShader, nullptr, 0);
    context->PSSetShader(objects.pixelShader, nullptr, 0);
    context->PSSetConstantBuffers(0, 1, &objects.constants);
    context->Draw(3, 0);
    context->CopyResource(objects.staging, objects.target);

    bool holds = false;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Mapping waits until the GPU has done the draw and the copy. Just the first four bytes are
    // read, so the row pitch plays no part.
    if (SUCCEEDED(context->Map(objects.staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        holds = PixelHoldsConstant(static_cast<const UInt8*>(mapped.pData));
        context->Unmap(objects.staging, 0);
    }
    // Unbinds the probe's objects from the context before their destructor releases them. It runs
    // whether or not the map succeeded.
    context->ClearState();
    return holds;
}
