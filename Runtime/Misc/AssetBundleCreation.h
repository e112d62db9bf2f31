#pragma once
// Making asset bundles from streamed web files: every archive member is opened as a serialized file in
// the persistent manager, the bundle is checked against this player's classes and scripts, and its
// AssetBundle object is returned (an empty one when the bundle has none).

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <utility>
#include <vector>

class AssetBundle;
struct AssetBundleScriptInfo;
class ThreadedWebStream;

// The bundle made from the stream's in-memory archive, or null (with the reason logged). A stream
// yields one bundle: asked again, it gives the same one.
AssetBundle* CreateAssetBundleFromStream(ThreadedWebStream* stream, const std::string& nameForMessages);
// The bundle in a stored ("ZeltaRaw") bundle file, its members read from the file at their offsets, or
// null (with the reason logged; a file that cannot be opened says nothing).
AssetBundle* CreateAssetBundleFromFile(const std::string& path);
// A bundle of no assets, for members that hold no AssetBundle object.
AssetBundle* CreateEmptyAssetBundle();
// The AssetBundle object at local identifier 1 or 2 of the member file, or null.
AssetBundle* FindAssetBundleObject(const std::string& memberName);
// False, after a warning for each, when a class hash differs from the one this player's build
// settings record (a class they record no hash for passes).
bool CheckClassCompatibility(const std::vector<std::pair<int, UInt32>>& classes);
// False, after a warning for each, when a script the running scripts know has another hash.
bool CheckScriptCompatibility(const std::vector<AssetBundleScriptInfo>& scripts);

// The running scripts' serialization hash of a script class; installed by the script host. Without it
// no script is known, and none is checked.
typedef bool (*ScriptSerializationHashLookup)(const std::string& className, const std::string& nameSpace,
                                              const std::string& assemblyName, UInt32& hash);
void SetScriptSerializationHashLookup(ScriptSerializationHashLookup lookup);

// Creating a bundle from bytes in memory: the bytes are copied into a web stream at once, the loading
// thread waits for its decompression, and the main thread makes the bundle.
class AssetBundleCreateRequest : public PreloadManagerOperation
{
public:
    // A header that is incomplete or no streamed web file is logged and completes the request at once,
    // with no bundle; otherwise the request is queued.
    AssetBundleCreateRequest(const UInt8* data, size_t length);

    float GetProgress() const override;
    void Perform() override;
    void IntegrateMainThread() override;
    // 0 until done, and when no bundle was made.
    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }

protected:
    ~AssetBundleCreateRequest() override;

private:
    ThreadedWebStream* m_Stream = nullptr; // one reference held
    int m_AssetBundleInstanceID = 0;
};
