/*
 * Stores and loads the player's build options and hands some of them to the engine. Class
 * registration installs the owner function of the player preferences and the old field names; a
 * load then runs the transfer, and the awake step limits the values and sets the engine's colour
 * space if it is still unset. The transfer order is the layout of the stored data, so fields
 * cannot be moved, added or dropped on their own.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/LoadingGraphicsHooks.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/ColorSpace.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(PlayerSettings, &PlayerSettings::InitializeClass, nullptr, nullptr)

#define TRANSFER_INT(x) transfer.TransferWithTypeString(x, #x, "int")

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), cursorHotspot(0.0f, 0.0f),
      wiiLoadingScreenBackground(1.0f, 1.0f, 1.0f, 1.0f), wiiLoadingScreenRect(0.0f, 0.0f, 0.0f, 0.0f),
      iPhoneBundleIdentifier("com.Company.ProductName")
{
}

PlayerSettings::~PlayerSettings() = default;

PlayerSettings* GetPlayerSettingsPtr()
{
    // The cast is unchecked: it relies on slot 0 holding a PlayerSettings or null.
    return static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
}

PlayerSettings& GetPlayerSettings()
{
    return static_cast<PlayerSettings&>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}

namespace
{
// The player preferences live under the company and product names of the loaded settings.
bool GetPlayerPrefsOwner(EngineString& companyName, EngineString& productName)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Before the settings are loaded there are no names to give, and false tells the caller so.
    if (settings == nullptr)
        return false;
    // Copied by character range, since the two string types differ.
    companyName.assign(settings->companyName.begin(), settings->companyName.end());
    productName.assign(settings->productName.begin(), settings->productName.end());
    return true;
}
} // namespace

void PlayerSettings::InitializeClass()
{
    SetPlayerPrefsOwnerFunc(&GetPlayerPrefsOwner);
    // Data stored under the first field name is read into the field with the second name.
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Limited to the nearest valid value: -1 becomes 0 and 5 becomes 2.
    m_RenderingPath = m_RenderingPath < 0 ? 0 : (m_RenderingPath > 2 ? 2 : m_RenderingPath);
    m_ActiveColorSpace = m_ActiveColorSpace < 0 ? 0 : (m_ActiveColorSpace > 1 ? 1 : m_ActiveColorSpace);
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The colour space handed to the engine below must be 0 or 1, whatever woke the object (after a
    // read the checks have run already and change nothing more).
    CheckConsistency();
    // The "::" call asks the engine, the inner call below asks this object. Once a colour space is
    // set, waking these settings again does not change it.
    if (::GetActiveColorSpace() == kUninitializedColorSpace)
        SetActiveColorSpace(GetActiveColorSpace());
}

int PlayerSettings::GetActiveColorSpace() const
{
    // A wanted linear space (1) gives gamma on a device without sRGB support. The same happens
    // before the graphics hooks are installed, because the empty table answers false.
    return GetLoadingGraphicsHooks().hasSRGBReadWrite() ? m_ActiveColorSpace : kGammaColorSpace;
}

bool PlayerSettings::IsAspectRatioAllowed(float width, float height) const
{
    struct Ratio
    {
        float value;
        bool allowed;
    } const ratios[] = {
        {4.0f / 3.0f, m_SupportedAspectRatios.m_4_3},
        {1.25f, m_SupportedAspectRatios.m_5_4},
        {1.6f, m_SupportedAspectRatios.m_16_10},
        {16.0f / 9.0f, m_SupportedAspectRatios.m_16_9},
    };
    bool matched = false;
    for (const Ratio& ratio : ratios)
    {
        // The tolerance lets near sizes match: 1366x768 is 1.7786, within 0.05 of 16:9 (1.7778).
        // 1024x600 is 1.7067, at least 0.07 from every named ratio, so it follows "Others". A zero
        // side is skipped before the division and ends there too.
        if (width == 0.0f || height == 0.0f || std::fabs(width / height - ratio.value) >= 0.05f)
            continue;
        // The 4:3 and 5:4 ranges overlap: 1290x1000 (1.29) matches both, and one allowed ratio is
        // enough. So a disallowed match is only noted and the loop goes on.
        if (ratio.allowed)
            return true;
        matched = true;
    }
    // A size that matched only disallowed named ratios is refused; any other size follows "Others".
    return matched ? false : m_SupportedAspectRatios.m_Others;
}

template <class TransferFunction> void AspectRatios::Transfer(TransferFunction& transfer)
{
    // The stored names are ratios such as "4:3", not the field names, and must stay as they are
    // for named data to be found.
    transfer.Transfer(m_4_3, "4:3");
    transfer.Transfer(m_5_4, "5:4");
    transfer.Transfer(m_16_10, "16:10");
    transfer.Transfer(m_16_9, "16:9");
    transfer.Transfer(m_Others, "Others");
    // Pads after the five one-byte flags, so that the next field starts aligned.
    transfer.Align();
}

template <class TransferFunction> void CursorTextureReference::Transfer(TransferFunction& transfer)
{
    // Goes through the reference transfer and not as a plain integer, because an instance ID has
    // meaning only in memory.
    TransferPPtr(instanceID, transfer);
}

template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remapping pass is concerned with object references only, and the cursor is the only one
    // among these fields.
    if (transfer.IsRemapPPtrTransfer())
    {
        TRANSFER(defaultCursor);
        return;
    }
    transfer.SetVersion(2);
    TRANSFER(AndroidProfiler);
    // The padding is part of the stored layout: each Align must stay behind the same flags, or all
    // later fields are read from the wrong place.
    transfer.Align();
    TRANSFER_INT(defaultScreenOrientation);
    TRANSFER_INT(targetDevice);
    TRANSFER_INT(targetGlesGraphics);
    TRANSFER_INT(targetResolution);
    // Old values of the target resolution, renumbered.
    if (targetResolution == 1)
        targetResolution = 6;
    else if (targetResolution == 2)
        targetResolution = 0;
    // Read after the renumbering above, which needs only targetResolution itself.
    TRANSFER_INT(accelerometerFrequency);
    transfer.Align();
    TRANSFER(companyName);
    TRANSFER(productName);
    TRANSFER(defaultCursor);
    TRANSFER(cursorHotspot);
    TRANSFER_INT(defaultScreenWidth);
    TRANSFER_INT(defaultScreenHeight);
    TRANSFER_INT(defaultScreenWidthWeb);
    TRANSFER_INT(defaultScreenHeightWeb);
    TRANSFER_INT(m_RenderingPath);
    TRANSFER_INT(m_ActiveColorSpace);
    TRANSFER(m_MTRendering);
    TRANSFER(m_UseDX11);
    transfer.Align();
    TRANSFER_INT(iosShowActivityIndicatorOnLoading);
    TRANSFER_INT(androidShowActivityIndicatorOnLoading);
    TRANSFER_INT(displayResolutionDialog);
    TRANSFER(allowedAutorotateToPortrait);
    TRANSFER(allowedAutorotateToPortraitUpsideDown);
    TRANSFER(allowedAutorotateToLandscapeRight);
    TRANSFER(allowedAutorotateToLandscapeLeft);
    TRANSFER(useOSAutorotation);
    TRANSFER(use32BitDisplayBuffer);
    TRANSFER(use24BitDepthBuffer);
    // One alignment serves the seven flags above it, which are stored back to back.
    transfer.Align();
    TRANSFER(defaultIsFullScreen);
    TRANSFER(runInBackground);
    TRANSFER(captureSingleScreen);
    // Stored under a name with spaces, so the macro, which uses the field's own name, does not
    // fit.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    TRANSFER(enableHWStatistics);
    TRANSFER(usePlayerLog);
    TRANSFER(stripPhysics);
    TRANSFER(resizableWindow);
    TRANSFER(xboxSkinOnGPU);
    TRANSFER(xboxEnableAvatar);
    TRANSFER(xboxEnableKinect);
    TRANSFER(xboxEnableKinectAutoTracking);
    TRANSFER(xboxEnableFitness);
    // Closes the run of thirteen flags that starts at defaultIsFullScreen.
    transfer.Align();
    TRANSFER_INT(macFullscreenMode);
    TRANSFER(xboxSpeechDB);
    TRANSFER(xboxEnableHeadOrientation);
    transfer.Align();
    TRANSFER_INT(wiiHio2Usage);
    TRANSFER_INT(wiiLoadingScreenRectPlacement);
    TRANSFER(wiiLoadingScreenBackground);
    TRANSFER_INT(wiiLoadingScreenPeriod);
    TRANSFER(wiiLoadingScreenFileName);
    TRANSFER(wiiLoadingScreenRect);
    TRANSFER(m_SupportedAspectRatios);
    TRANSFER(iPhoneBundleIdentifier);
}
// The transfer templates are defined only in this source file, so they are instantiated here,
// after their definitions.
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(PlayerSettings)

#undef TRANSFER_INT
