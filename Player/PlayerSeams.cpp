#include "Player/PlayerSeams.h"

#include "Runtime/BaseClasses/ManagerInterfaces.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Misc/Cursor.h"

namespace playerseam
{
void UpdateNavigation()
{
    if (INavMeshManager* manager = GetINavMeshManager())
        manager->Update();
}

// Glyph records remember the frame they were last used in: a full font texture keeps those of this
// frame when it is rebuilt.
void IncrementGlyphCacheFrame()
{
    ++gFontFrameCounter;
}

// The cameras render through the render manager, the immediate-mode GUI over them. A software cursor is
// drawn over the finished frame, after the GUI.
void RenderCamerasAndGUI()
{
    RenderManager& manager = GetRenderManager();
    manager.RenderOffscreenCameras();
    manager.RenderCameras();
    // The GUI goes on the screen, also when no camera drew there after one rendered into a texture.
    RenderTexture::SetActive(nullptr);
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->Repaint();
    DrawSoftwareCursor();
}
} // namespace playerseam
