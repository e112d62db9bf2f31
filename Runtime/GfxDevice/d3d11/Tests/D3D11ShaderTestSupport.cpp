/*
 * Builds small DXBC programs, turns their containers into letter text, records what programs bind,
 * and draws one quad to read a pixel back. The two Build functions pass their builder to
 * FinishTestProgram, which closes the level-9 program, copies the container and destroys the
 * builder. The recording target's overrides add their calls to one shared list of text lines, so a
 * test can compare the order across different kinds of calls. DrawTestQuad clears the state of the
 * shared context before and after its draw, so state set by an earlier test does not reach it.
 */
#include "Runtime/GfxDevice/d3d11/Tests/D3D11ShaderTestSupport.h"

#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"

#include <cstdlib>
#include <cstring>

dynamic_array<UInt8> FinishTestProgram(DXBCBuilder* builder)
{
    builder->EmitOp9(kLevel9EndToken, false);
    size_t size = 0;
    UInt8* container = builder->Finish(size);
    dynamic_array<UInt8> bytes;
    // The container is malloc memory apart from the builder: it is copied, freed here, and the
    // builder is destroyed separately.
    bytes.assign(container, container + size);
    std::free(container);
    DestroyDXBCBuilder(builder);
    return bytes;
}

std::string MakeD3D11ProgramText(const char* profile, const dynamic_array<UInt8>& bytes)
{
    std::string text = profile;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // Also true for i = 0, which puts the break between the profile and the first byte.
        // Without bytes the text is the bare profile.
        if (i % 32 == 0)
            text += '\n';
        // High half first, each half a letter from 'a' to 'p': 0x4F becomes "ep".
        text += char('a' + (bytes[i] >> 4));
        text += char('a' + (bytes[i] & 15));
    }
    return text;
}

dynamic_array<UInt8> BuildTestVertexProgram(const TestVertexProgramOptions& options)
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    builder->DeclareInput("POSITION", 0, 0, 4);
    if (options.colourSemantic != nullptr)
        builder->DeclareInput(options.colourSemantic, 0, 1, 4);
    // COLOR has to sit in register 0, since the test pixel program reads it from v0; the position
    // follows in o1.
    builder->DeclareOutput("COLOR", 0, 0, 4);
    builder->DeclareOutput(options.positionName, 0, 1, 4);
    DXBCCodeEmitter& code = builder->GetCodeEmitter();
    if (options.temporaries)
    {
        code.EmitOp(kDXBCOpMov, false);
        code.EmitDst('r', 0, 15);
        code.EmitSrc('v', 0, kDXBCSwizzleXYZW, false);
    }
    code.EmitOp(kDXBCOpMov, false);
    code.EmitDst('o', 1, 15);
    code.EmitSrc(options.temporaries ? 'r' : 'v', 0, kDXBCSwizzleXYZW, false);
    code.EmitOp(kDXBCOpMov, false);
    code.EmitDst('o', 0, 15);
    // Without a colour input the position goes to COLOR instead, so o0 is written either way.
    code.EmitSrc('v', options.colourSemantic != nullptr ? 1 : 0, kDXBCSwizzleXYZW, false);
    code.EmitOp(kDXBCOpRet, false);
    return FinishTestProgram(builder);
}

dynamic_array<UInt8> BuildTestPixelProgram(int constantBufferSlot)
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
    // Slot 0 is a real slot, so a negative number stands for none. The buffer is declared but the
    // code below does not read it.
    if (constantBufferSlot >= 0)
        builder->DeclareConstantBuffer(constantBufferSlot, 2);
    builder->DeclareInput("COLOR", 0, 0, 4);
    builder->DeclareOutput("SV_Target", 0, 0, 4);
    DXBCCodeEmitter& code = builder->GetCodeEmitter();
    code.EmitOp(kDXBCOpMov, false);
    code.EmitDst('o', 0, 15);
    code.EmitSrc('v', 0, kDXBCSwizzleXYZW, false);
    code.EmitOp(kDXBCOpRet, false);
    return FinishTestProgram(builder);
}

void RecordingShaderTarget::UnbindConstantBuffers(ShaderType stage)
{
    calls.push_back("unbind " + std::to_string(stage));
}

int RecordingShaderTarget::FindAndBindConstantBuffer(int nameID, ShaderType stage, int slot, int size)
{
    calls.push_back("bind " + std::to_string(nameID) + " " + std::to_string(stage) + " " + std::to_string(slot) +
                    " " + std::to_string(size));
    // A fixed index: when a program passes it on, the upload shows up as a "bytes 7" line.
    return 7;
}

void RecordingShaderTarget::SetConstantBufferBytes(int bufferIndex, int offset, const void* data, int size)
{
    calls.push_back("bytes " + std::to_string(bufferIndex) + " " + std::to_string(offset) + " " +
                    std::to_string(size));
    // size counts bytes, so 32 bytes append 8 floats; a rest of fewer than 4 bytes is left out.
    const float* floats = static_cast<const float*>(data);
    written.insert(written.end(), floats, floats + size / 4);
}

void RecordingShaderTarget::SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture,
                                       int dimension, float bias)
{
    // The bias is cut to a whole number, so 0 and -0.5 are both recorded as "0".
    calls.push_back("texture " + std::to_string(stage) + " " + std::to_string(unit) + " " +
                    std::to_string(samplerUnit) + " " + std::to_string(texture) + " " +
                    std::to_string(dimension) + " " + std::to_string(int(bias)));
}

void RecordingShaderTarget::ApplyPixelTexture(int unit, int samplerUnit, const TexEnvUnitData& data)
{
    calls.push_back("pixel texture " + std::to_string(unit) + " " + std::to_string(samplerUnit) + " " +
                    std::to_string(data.textureID));
}

void RecordingShaderTarget::SetComputeBuffer(ShaderType stage, int bindPoint, ComputeBufferID buffer)
{
    calls.push_back("buffer " + std::to_string(stage) + " " + std::to_string(bindPoint) + " " +
                    std::to_string(buffer));
}

ID3D11Buffer* CreateTestConstantBuffer(const void* data, UINT size)
{
    D3D11_BUFFER_DESC desc = {};
    // Direct3D 11 takes constant buffers in multiples of 16 bytes and size is not rounded here, so
    // the caller has to pass such a multiple.
    desc.ByteWidth = size;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    D3D11_SUBRESOURCE_DATA initial = {data, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    GetD3D11Device()->CreateBuffer(&desc, &initial, &buffer);
    return buffer;
}

UInt32 DrawTestQuad(ID3D11VertexShader* vertexShader, ID3D11PixelShader* pixelShader, ID3D11InputLayout* layout,
                    const void* vertices, UINT stride, const std::function<void(ID3D11DeviceContext*)>& bind)
{
    ID3D11Device* device = GetD3D11Device();
    ID3D11DeviceContext* context = GetD3D11Context();
    const int size = 8;
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = desc.Height = size;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET;
    ID3D11Texture2D* target = nullptr;
    ID3D11RenderTargetView* view = nullptr;
    device->CreateTexture2D(&desc, nullptr, &target);
    device->CreateRenderTargetView(target, nullptr, &view);
    // The same description with other usage makes the readable twin: CopyResource needs equal size
    // and format, and a staging texture may have no bind flags.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    device->CreateTexture2D(&desc, nullptr, &staging);

    D3D11_BUFFER_DESC bufferDesc = {};
    bufferDesc.ByteWidth = stride * 4;
    bufferDesc.Usage = D3D11_USAGE_DEFAULT;
    bufferDesc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    D3D11_SUBRESOURCE_DATA initial = {vertices, 0, 0};
    ID3D11Buffer* vertexBuffer = nullptr;
    device->CreateBuffer(&bufferDesc, &initial, &vertexBuffer);
    D3D11_RASTERIZER_DESC rasterizer = {};
    rasterizer.FillMode = D3D11_FILL_SOLID;
    // Without culling, the winding of the caller's strip does not matter.
    rasterizer.CullMode = D3D11_CULL_NONE;
    rasterizer.DepthClipEnable = TRUE;
    ID3D11RasterizerState* rasterizerState = nullptr;
    device->CreateRasterizerState(&rasterizer, &rasterizerState);

    const float black[4] = {0, 0, 0, 0};
    // Drops all earlier bindings, so it has to come before the ones made below; bind also runs
    // after it, or its constant buffers would be lost.
    context->ClearState();
    context->ClearRenderTargetView(view, black);
    context->OMSetRenderTargets(1, &view, nullptr);
    const D3D11_VIEWPORT viewport = {0, 0, float(size), float(size), 0, 1};
    context->RSSetViewports(1, &viewport);
    context->RSSetState(rasterizerState);
    context->IASetInputLayout(layout);
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->VSSetShader(vertexShader, nullptr, 0);
    context->PSSetShader(pixelShader, nullptr, 0);
    if (bind)
        bind(context);
    context->Draw(4, 0);
    context->CopyResource(staging, target);

    UInt32 pixel = 0;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Map waits until the GPU has finished the copy. If it fails, the function returns 0.
    if (SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        // Rows are RowPitch bytes apart, which may be more than 8 * 4 = 32. With a pitch of 32 the
        // pixel starts at 4 * 32 + 4 * 4 = 144.
        std::memcpy(&pixel, static_cast<const UInt8*>(mapped.pData) + 4 * mapped.RowPitch + 4 * 4, 4);
        context->Unmap(staging, 0);
    }
    // Unbinds the objects made here before their release, then puts the back buffer and its depth
    // buffer back for whoever draws next.
    context->ClearState();
    ID3D11RenderTargetView* backBuffer = GetD3D11BackBufferColor().renderTargetView;
    context->OMSetRenderTargets(1, &backBuffer, GetD3D11BackBufferDepth().depthStencilView);
    for (IUnknown* object : std::initializer_list<IUnknown*>{rasterizerState, vertexBuffer, staging, view, target})
        if (object != nullptr)
            object->Release();
    return pixel;
}

