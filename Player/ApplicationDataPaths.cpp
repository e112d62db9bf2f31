/*
 * Builds the paths of the game's folders. The data and streaming assets paths only derive from
 * GetDataFolder, while the persistent and temporary ones go through UserFolder into
 * MakeUserFolder, which chooses between two namings and creates the folder. Asking for one of
 * those two can therefore change the disk.
 */
#include "Player/ApplicationDataPaths.h"

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Player/DataFolder.h"
#include "Runtime/Misc/CacheFolders.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
bool IsKeptInFolderName(char c)
{
    const bool whiteSpace = c == ' ' || (c >= '\t' && c <= '\r');
    return IsAsciiLetterOrDigit(c) || whiteSpace;
}

// A single folder name that stays where it is put: the earlier naming keeps '/' and a final '.', so a
// game's company or product name could otherwise reach outside the per-user folder.
bool IsSingleFolderName(const EngineString& name)
{
    return name != "." && name != ".." && name.find('/') == EngineString::npos &&
           name.find('\\') == EngineString::npos;
}

EngineString UserFolder(const EngineString& base)
{
    // Without player settings both names are empty, and the folder is still worked out from the
    // base.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const EngineString company = settings != nullptr ? settings->companyName.c_str() : "";
    const EngineString product = settings != nullptr ? settings->productName.c_str() : "";
    return MakeUserFolder(base, company, product);
}
} // namespace

EngineString ToCurrentFolderName(const EngineString& name)
{
    EngineString result = name;
    // Works on single chars, so a letter that takes two bytes in UTF-8 becomes two '_'.
    for (char& c : result)
        if (!IsKeptInFolderName(c))
            c = '_';
    return result;
}

EngineString ToCompatibleFolderName(const EngineString& name)
{
    // Going backwards, each test still sees the original character: only later positions change.
    EngineString result = name;
    // "A!BC" becomes "A!_C". Going forwards, the new '_' would itself count as a replaced
    // character and give "A!__". The test i-- > 0 ends the unsigned countdown without wrapping.
    for (size_t i = result.size(); i-- > 0;)
        if (!IsKeptInFolderName(result[i]) && i + 1 < result.size())
            result[i + 1] = '_';
    return result;
}

EngineString MakeUserFolder(const EngineString& base, const EngineString& company,
                            const EngineString& product)
{
    if (base.empty())
        return EngineString();
    const EngineString compatibleCompany = ToCompatibleFolderName(company);
    const EngineString compatibleProduct = ToCompatibleFolderName(product);
    const EngineString compatible = JoinPath(base, JoinPath(compatibleCompany, compatibleProduct));
    // Both names are checked before the disk is asked, so a compatible name containing a separator
    // is not used even if its folder exists.
    const bool compatibleStaysInBase =
        IsSingleFolderName(compatibleCompany) && IsSingleFolderName(compatibleProduct);
    const EngineString folder =
        compatibleStaysInBase && IsDirectoryCreated(compatible.c_str())
            ? compatible
            : JoinPath(base, JoinPath(ToCurrentFolderName(company), ToCurrentFolderName(product)));
    // Runs for an existing compatible folder as well, so both namings report failure in the same
    // way.
    return MakeCacheFolders(folder.c_str()) ? folder : EngineString();
}

EngineString GetDataPath()
{
    return GetDataFolder();
}

EngineString GetStreamingAssetsPath()
{
    // Only joins the path; nothing here creates the folder or checks that it exists.
    return JoinPath(GetDataFolder(), "StreamingAssets");
}

EngineString GetPersistentDataPath()
{
    return UserFolder(GetUserAppDataFolder());
}

EngineString GetTemporaryCachePath()
{
    return UserFolder(GetTemporaryFolder());
}
