#pragma once
// PlayerSettings: the options a game was built with (names, first window, background running, the
// screen selector, rendering options, allowed aspect ratios, the default cursor) and the options of
// other platforms that travel in the same asset. Other code reads the fields directly; most fields of
// other platforms have no effect here but are read and written at their places so stored data lines up.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>

// The aspect ratios the resolution list may offer.
struct AspectRatios
{
    bool m_4_3 = true;
    bool m_5_4 = true;
    bool m_16_10 = true;
    bool m_16_9 = true;
    bool m_Others = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A reference to the cursor texture, by instance ID (the texture class lives with the textures).
struct CursorTextureReference
{
    SInt32 instanceID = 0;

    static const char* GetTypeString() { return "PPtr<Texture2D>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class PlayerSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(PlayerSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    PlayerSettings(MemLabelId label, ObjectCreationMode mode);

    // Class callback: the player preferences live under these settings' names; older names of two fields.
    static void InitializeClass();

    void CheckConsistency() override;
    // Sets the engine's active colour space once, when it is still unset.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The wanted colour space when the device reads and writes sRGB, else gamma (0).
    int GetActiveColorSpace() const;
    bool IsAspectRatioAllowed(float width, float height) const;

    // The absolute URL and source value of a web deployment; always empty in this player.
    const std::string& GetAbsoluteURL() const { return m_AbsoluteURL; }
    const std::string& GetSrcValue() const { return m_SrcValue; }

    // ---- serialized fields, in transfer order (see the .cpp for the stored names) ----------------------
    bool AndroidProfiler = false;
    int defaultScreenOrientation = 0;
    int targetDevice = 2;
    int targetGlesGraphics = 1;
    int targetResolution = 0; // 1 reads as 6 and 2 as 0
    int accelerometerFrequency = 60;
    std::string companyName; // with productName: where the player preferences live
    std::string productName;
    CursorTextureReference defaultCursor;
    Vector2f cursorHotspot;
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    int defaultScreenWidthWeb = 960;
    int defaultScreenHeightWeb = 600;
    int m_RenderingPath = 1;    // default rendering path of cameras, 0 to 2
    int m_ActiveColorSpace = 0; // wanted colour space: 0 gamma, 1 linear
    bool m_MTRendering = true;  // allows the render thread
    bool m_UseDX11 = false;
    int iosShowActivityIndicatorOnLoading = -1;
    int androidShowActivityIndicatorOnLoading = -1;
    int displayResolutionDialog = 1; // screen selector: 0 never, 1 always, 2 while Shift, Ctrl or Alt is held
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool use24BitDepthBuffer = false;
    bool defaultIsFullScreen = false;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool enableHWStatistics = true;
    bool usePlayerLog = true;
    bool stripPhysics = false;
    bool resizableWindow = false;
    bool xboxSkinOnGPU = true;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    int macFullscreenMode = 2;
    UInt32 xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    int wiiHio2Usage = -1;
    int wiiLoadingScreenRectPlacement = 0;
    ColorRGBAf wiiLoadingScreenBackground;
    int wiiLoadingScreenPeriod = 1000;
    std::string wiiLoadingScreenFileName;
    Rectf wiiLoadingScreenRect;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier;

protected:
    ~PlayerSettings() override;

private:
    std::string m_AbsoluteURL;
    std::string m_SrcValue;
};

// The manager in slot 0 of the manager context; null before the global managers are loaded.
PlayerSettings* GetPlayerSettingsPtr();
PlayerSettings& GetPlayerSettings();
