/*
 * Takes over the shaders and constants the device prepared for a draw, so that plain context calls
 * can repeat it. Capture comes first and fills the pair, IsReady tells whether it can draw, and
 * Bind sets it on a context. A caller then edits the bytes in constants and calls Upload before
 * each draw, which compares them with uploaded. Release gives back the layout and buffers made by
 * Capture, while the shaders stay the device's. The blend state and the GPU wait stand apart from
 * the pair.
 */
#include "Runtime/GfxDevice/d3d11/Tests/D3D11RawDraws.h"

#include "Runtime/GfxDevice/d3d11/D3D11Context.h"

void RawFixedFunctionPairD3D11::Capture(GfxDeviceD3D11& device, UINT normalOffset)
{
    ID3D11Device* d3d = GetD3D11Device();
    // Brings the device's shaders and constants up to date with its state; read earlier, they
    // could belong to a previous draw.
    device.BeforeDrawCall(false);
    const FixedFunctionProgramD3D11& program = device.GetFixedFunctionProgram(device.GetFFState());
    vertex = static_cast<ID3D11VertexShader*>(device.GetStageShader(kShaderVertex));
    pixel = static_cast<ID3D11PixelShader*>(device.GetStageShader(kShaderFragment));
    mvpOffset = program.matrixBindings.mat[kShaderInstanceMatMVP].gpuIndex;
    mvOffset = program.matrixBindings.mat[kShaderInstanceMatMV].gpuIndex;
    const FixedFunctionParamsD3D11* params[2] = {&program.vertexParams, &program.pixelParams};
    for (int stage = 0; stage < 2; ++stage)
    {
        const int index = device.GetConstantBuffers().FindAndBind(params[stage]->constantBufferName, kShaderNone,
                                                                  -1, params[stage]->constantBufferSize);
        // A stage without a constant buffer keeps its empty bytes. Direct3D refuses a buffer of
        // size 0, so none is made for it below.
        if (index >= 0)
            constants[stage] = device.GetConstantBuffers().GetBuffer(index).data;
        const D3D11_BUFFER_DESC desc = {UINT(constants[stage].size()), D3D11_USAGE_DEFAULT,
                                        D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
        if (desc.ByteWidth != 0)
            d3d->CreateBuffer(&desc, nullptr, &buffers[stage]);
        // The fill differs from the constants unless they are all 0xFF, so the first Upload sends
        // them.
        uploaded[stage].assign(constants[stage].size(), 0xFF);
    }
    // The generated vertex programs may read every channel; those the vertices lack alias the position.
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, normalOffset, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TANGENT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};
    // A failed creation leaves the pointer null, which IsReady reports.
    d3d->CreateInputLayout(elements, 6, program.vertexCode.data(), program.vertexCode.size(), &layout);
}

bool RawFixedFunctionPairD3D11::IsReady() const
{
    // The pixel buffer and mvOffset are left out, since a pair may have neither.
    return vertex != nullptr && pixel != nullptr && layout != nullptr && buffers[0] != nullptr && mvpOffset >= 0;
}

void RawFixedFunctionPairD3D11::Bind(ID3D11DeviceContext* context) const
{
    context->VSSetShader(vertex, nullptr, 0);
    context->PSSetShader(pixel, nullptr, 0);
    context->IASetInputLayout(layout);
    context->VSSetConstantBuffers(0, 1, &buffers[0]);
    if (buffers[1] != nullptr)
        context->PSSetConstantBuffers(0, 1, &buffers[1]);
}

void RawFixedFunctionPairD3D11::Upload(ID3D11DeviceContext* context)
{
    for (int stage = 0; stage < 2; ++stage)
    {
        if (buffers[stage] == nullptr || constants[stage] == uploaded[stage])
            continue;
        // The whole buffer is sent, so constants must keep the size it had at Capture.
        context->UpdateSubresource(buffers[stage], 0, nullptr, constants[stage].data(), UINT(constants[stage].size()),
                                   1);
        uploaded[stage] = constants[stage];
    }
}

void RawFixedFunctionPairD3D11::Release()
{
    for (IUnknown* object : {static_cast<IUnknown*>(buffers[0]), static_cast<IUnknown*>(buffers[1]),
                             static_cast<IUnknown*>(layout)})
        if (object != nullptr)
            object->Release();
    // Cleared pointers make a second Release harmless and IsReady false.
    buffers[0] = buffers[1] = nullptr;
    layout = nullptr;
}

ID3D11BlendState* CreateRawBlendStateD3D11(bool blended)
{
    D3D11_BLEND_DESC desc = {};
    D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
    target.BlendEnable = blended;
    target.SrcBlend = blended ? D3D11_BLEND_SRC_ALPHA : D3D11_BLEND_ONE;
    target.DestBlend = blended ? D3D11_BLEND_INV_SRC_ALPHA : D3D11_BLEND_ZERO;
    target.BlendOp = target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    // Alpha is written unblended in both modes. Blended colour at source alpha 0.25 is a quarter
    // source and three quarters target.
    target.SrcBlendAlpha = D3D11_BLEND_ONE;
    target.DestBlendAlpha = D3D11_BLEND_ZERO;
    target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    ID3D11BlendState* state = nullptr;
    GetD3D11Device()->CreateBlendState(&desc, &state);
    return state;
}

void WaitForD3D11GPU()
{
    D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
    ID3D11Query* query = nullptr;
    if (FAILED(GetD3D11Device()->CreateQuery(&desc, &query)))
        return;
    // An event query takes End without Begin and completes once the GPU has passed it.
    GetD3D11Context()->End(query);
    BOOL done = FALSE;
    // Flags of 0 let GetData flush the queued commands, without which the loop might not end. An
    // error also ends it, as only S_FALSE repeats.
    while (GetD3D11Context()->GetData(query, &done, sizeof(done), 0) == S_FALSE)
    {
    }
    query->Release();
}
