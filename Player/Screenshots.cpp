#include "Player/Screenshots.h"

#include "PlatformDependent/Linux/FilePaths.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ImageEncoding.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const int kMaxSuperSize = 16;

// Main thread only.
std::string s_PendingPath; // empty: nothing pending
int s_PendingSuperSize = 0;

// The one writer thread; made on first use, after the engine's start-up.
Thread& ScreenshotThread()
{
    static Thread thread;
    return thread;
}

struct ScreenshotJob
{
    std::string path;
    std::unique_ptr<Image> image;
};

// Pixels a capture of width x height may hold: the image records size rows with an int, so anything
// beyond that is refused before it is allocated. Sized in 64 bits so that no factor can wrap.
bool FitsInImage(long long width, long long height)
{
    return width > 0 && height > 0 && width * height * 4 <= INT_MAX;
}

// Images start zero-filled, so pixels a device does not write are black rather than old heap bytes.
std::unique_ptr<Image> MakeCaptureImage(int width, int height)
{
    std::unique_ptr<Image> image(new Image(width, height, kTexFormatRGBA32));
    if (!image->IsValidImage())
        return nullptr;
    return image;
}

// The tile pixel (x, y) goes to the result pixel (x n + column, y n + row).
void InterleaveScreenshotTile(const Image& tile, Image& result, int n, int column, int row)
{
    for (int y = 0; y < tile.GetHeight(); ++y)
    {
        const UInt32* source = reinterpret_cast<const UInt32*>(tile.GetRowPtr(y));
        UInt32* dest = reinterpret_cast<UInt32*>(result.GetRowPtr(y * n + row));
        for (int x = 0; x < tile.GetWidth(); ++x)
            dest[x * n + column] = source[x];
    }
}

// ---- Super-size tiles ----------------------------------------------------------------------------
// Each tile is the frame rendered again with every screen camera's projection shifted by a sub-pixel
// amount, and the textures sharpened to match the larger image; everything is put back afterwards.

struct SavedCameraViewport
{
    int instanceID;
    Rectf viewport;
};

struct SavedTextureMipBias
{
    int instanceID;
    float mipBias;
};

struct SuperSizeState
{
    std::vector<SavedCameraViewport> cameras;
    std::vector<SavedTextureMipBias> textures;
    int anisoMinimum = 0, anisoMaximum = 0;
};

void SaveCameraViewports(const RenderManager& manager, SuperSizeState& state)
{
    for (PPtr<Camera> entry : manager.GetOnscreenCameras())
        if (const Camera* camera = entry)
            state.cameras.push_back({camera->GetInstanceID(), camera->GetNormalizedViewportRect()});
}

void LowerTextureMipBias(float shift, SuperSizeState& state)
{
    Texture::GetGlobalAnisoLimits(state.anisoMinimum, state.anisoMaximum);
    Texture::SetGlobalAnisoLimits(16, 16);
    std::vector<Object*> textures;
    Object::FindObjectsOfType(ClassID(Texture), &textures);
    for (Object* object : textures)
    {
        Texture& texture = static_cast<Texture&>(*object);
        state.textures.push_back({texture.GetInstanceID(), texture.GetMipMapBias()});
        if (texture.HasMipMap())
            texture.SetMipMapBias(texture.GetMipMapBias() + shift);
        texture.ApplySettings();
    }
}

// The projection moved so that pixel centres fall at (column / n, row / n) of a pixel.
void SetCameraSubPixelOffset(const SuperSizeState& state, int n, int column, int row)
{
    for (const SavedCameraViewport& saved : state.cameras)
    {
        Camera* camera = PPtr<Camera>::FromInstanceID(saved.instanceID);
        if (camera == nullptr)
            continue;
        camera->ResetProjectionMatrix();
        const Rectf pixels = camera->GetPixelRect(false);
        Matrix4x4f projection = camera->GetProjectionMatrix();
        const float dx = (float(column) / float(n) - 0.5f) / (0.5f * pixels.width);
        const float dy = (float(row) / float(n) - 0.5f) / (0.5f * pixels.height);
        if (camera->GetOrthographic())
        {
            projection.Get(0, 3) -= dx;
            projection.Get(1, 3) -= dy;
        }
        else
        {
            projection.Get(0, 2) += dx;
            projection.Get(1, 2) += dy;
        }
        camera->SetProjectionMatrix(projection);
    }
}

void RestoreTextureMipBias(const SuperSizeState& state)
{
    Texture::SetGlobalAnisoLimits(state.anisoMinimum, state.anisoMaximum);
    for (const SavedTextureMipBias& saved : state.textures)
        if (Texture* texture = PPtr<Texture>::FromInstanceID(saved.instanceID))
        {
            texture->SetMipMapBias(saved.mipBias);
            texture->ApplySettings();
        }
}

void RestoreCameraViewports(const SuperSizeState& state)
{
    for (const SavedCameraViewport& saved : state.cameras)
        if (Camera* camera = PPtr<Camera>::FromInstanceID(saved.instanceID))
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            camera->ResetProjectionMatrix();
        }
}

// n x n renders of the frame into the result; false when a read-back fails.
bool CaptureSuperSizeTiles(RenderManager& manager, int width, int height, int n, Image& result)
{
    std::unique_ptr<Image> tile = MakeCaptureImage(width, height);
    if (tile == nullptr)
        return false;
    SuperSizeState state;
    SaveCameraViewports(manager, state);
    LowerTextureMipBias(-std::log(float(n)) / std::log(2.0f) - 1.0f, state);
    GfxDevice& device = GetGfxDevice();
    bool captured = true;
    for (int row = 0; row < n && captured; ++row)
        for (int column = 0; column < n && captured; ++column)
        {
            SetCameraSubPixelOffset(state, n, column, row);
            manager.RenderCameras();
            captured = device.CaptureScreenshot(0, 0, width, height, tile->GetImageData());
            if (captured)
                InterleaveScreenshotTile(*tile, result, n, column, row);
        }
    RestoreTextureMipBias(state);
    RestoreCameraViewports(state);
    return captured;
}

// RGBA32 to RGB24 in a new image of the same size.
std::unique_ptr<Image> ToRGB24(const Image& rgba)
{
    std::unique_ptr<Image> rgb(new Image(rgba.GetWidth(), rgba.GetHeight(), kTexFormatRGB24));
    for (int y = 0; y < rgba.GetHeight(); ++y)
    {
        const UInt8* source = rgba.GetRowPtr(y);
        UInt8* dest = rgb->GetRowPtr(y);
        for (int x = 0; x < rgba.GetWidth(); ++x)
            std::memcpy(dest + x * 3, source + x * 4, 3);
    }
    return rgb;
}

void* ScreenshotWriterThread(void* userData)
{
    std::unique_ptr<ScreenshotJob> job(static_cast<ScreenshotJob*>(userData));
    const std::unique_ptr<Image> rgb = ToRGB24(*job->image);
    job->image.reset();
    if (!SaveImageToPNGFile(*rgb, job->path.c_str()))
        ErrorString("Failed to store screen shot");
    return nullptr;
}
} // namespace

void CaptureScreenshot(const char* fileName, int superSize)
{
    if (fileName == nullptr)
        return;
    s_PendingPath = PathToAbsolutePath(fileName).c_str();
    s_PendingSuperSize = superSize < 0 ? 0 : superSize > kMaxSuperSize ? kMaxSuperSize : superSize;
}

std::unique_ptr<Image> CaptureScreenImage(int superSize)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || !IsGfxDevice())
        return nullptr;
    const int width = screen->GetWidth(), height = screen->GetHeight();
    const int n = superSize < 2 ? 1 : superSize;
    if (!FitsInImage((long long)width * n, (long long)height * n))
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    std::unique_ptr<Image> result = MakeCaptureImage(width * n, height * n);
    if (result == nullptr)
        return nullptr;
    if (n == 1)
        return device.CaptureScreenshot(0, 0, width, height, result->GetImageData()) ? std::move(result) : nullptr;
    // The tiles are renders of their own; without the cameras' manager they would all be the same frame.
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return nullptr;
    return CaptureSuperSizeTiles(*manager, width, height, n, *result) ? std::move(result) : nullptr;
}

void UpdateCaptureScreenshot()
{
    if (s_PendingPath.empty())
        return;
    std::unique_ptr<Image> image = CaptureScreenImage(s_PendingSuperSize);
    if (image != nullptr)
    {
        WaitForScreenshotWriter();
        ScreenshotThread().Run(ScreenshotWriterThread, new ScreenshotJob{s_PendingPath, std::move(image)});
    }
    else
        ErrorString("Failed to capture screen shot");
    s_PendingPath.clear();
}

void WaitForScreenshotWriter()
{
    ScreenshotThread().WaitForExit(false);
}
