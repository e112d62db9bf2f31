/*
 * Gives each render-state description its starting values: source colour written unblended, depth
 * written where nearer, stencil off, back faces culled without bias.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstring>

// Each description is zero-filled first: devices key their shared state objects on the whole byte
// image, padding included.

GfxBlendState::GfxBlendState()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    // Must be set after the fill, because zero means kBlendZero and would discard the source.
    srcBlend = kBlendOne;
    dstBlend = kBlendZero;
    srcBlendAlpha = kBlendOne;
    dstBlendAlpha = kBlendZero;
    blendOp = kBlendOpAdd;
    blendOpAlpha = kBlendOpAdd;
    renderTargetWriteMask = kColorWriteAll;
    alphaTest = kFuncDisabled;
    alphaToMask = false;
}

// True for the defaults; changing only dstBlendAlpha to kBlendOne makes it false, because the
// alpha pair must match the colour pair.
bool GfxBlendState::IsBlendingOff() const
{
    return srcBlend == kBlendOne && dstBlend == kBlendZero && srcBlendAlpha == srcBlend &&
           dstBlendAlpha == dstBlend;
}

GfxDepthState::GfxDepthState()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    depthWrite = true;
    depthFunc = kFuncLess;
}

GfxStencilState::GfxStencilState()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    stencilEnable = false;
    // With full masks, kFuncAlways and kStencilOpKeep, turning on stencilEnable alone rejects
    // nothing and leaves the stencil values unchanged.
    readMask = 255;
    writeMask = 255;
    stencilFuncFront = stencilFuncBack = kFuncAlways;
    stencilPassOpFront = stencilFailOpFront = stencilZFailOpFront = kStencilOpKeep;
    stencilPassOpBack = stencilFailOpBack = stencilZFailOpBack = kStencilOpKeep;
}

GfxRasterState::GfxRasterState()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    cullMode = kCullBack;
    depthBias = 0;
    slopeScaledDepthBias = 0.0f;
}
