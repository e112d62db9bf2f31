#pragma once
// AssetBundle: the object that describes one loaded asset bundle, read from the bundle's first member
// file: the assets it offers by name, the objects each asset needs read first (a range of the preload
// table), its main asset and the player classes and scripts it was built against. Its member files are
// open in the persistent manager while it is loaded; UnloadAssetBundleFile closes them.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PreloadLevelOperation;
class WebStream;

// One asset: its handle and the range [preloadIndex, preloadIndex + preloadSize) of the preload table.
struct AssetInfo
{
    int preloadIndex = 0;
    int preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A script the bundle was built against.
struct AssetBundleScriptInfo
{
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    UInt32 hash = 0;

    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A member file of a bundle made from a file or from memory.
struct AssetBundleMember
{
    std::string name;
    UInt32 offset = 0;
    UInt32 size = 0;
};

class AssetBundle : public NamedObject
{
    REGISTER_DERIVED_CLASS(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Asset name (lower case) to asset; several assets may share a name.
    typedef std::multimap<std::string, AssetInfo> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    AssetBundle(MemLabelId label, ObjectCreationMode mode);

    // The entries stored under the name, compared after folding ASCII letters to lower case.
    Range GetPathRange(const std::string& name) const;
    // Every entry in key order.
    const Container& GetAll() const { return m_Container; }
    // Reads every object of the asset's preload range that is not in memory yet.
    void PreloadRange(const AssetInfo& info);
    // Empty name: the main asset's range; else the first entry of the name's. Only for an asset not in
    // memory yet.
    void PreloadAsset(const std::string& name);
    Object* GetMainAsset();
    // The preload range of the name's first entry (empty name: the main asset) read on the loading
    // thread; an operation completed at once when there is nothing to read. The caller's reference.
    PreloadLevelOperation* LoadAsync(const std::string& name);

    // The stream the bundle was made from: retained, released when the bundle goes.
    void SetWebStream(WebStream* stream);
    WebStream* GetWebStream() const { return m_WebStream; }
    // The members of a bundle made from a file or from memory (owned).
    void SetMembers(std::unique_ptr<std::vector<AssetBundleMember>> members)
    {
        m_Members = std::move(members);
    }
    std::unique_ptr<std::vector<AssetBundleMember>> TakeMembers() { return std::move(m_Members); }

    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<std::pair<int, UInt32>> m_ClassCompatibility;
    std::vector<PPtr<Object>> m_PreloadTable;
    AssetInfo m_MainAsset;
    Container m_Container;

protected:
    ~AssetBundle() override;

private:
    template <class TransferFunction> void TransferVersion1(TransferFunction& transfer);
    // A range outside the preload table is refused (with an error) and read as empty.
    void CheckPreloadRange(AssetInfo& info, const std::string& name) const;

    WebStream* m_WebStream = nullptr;
    std::unique_ptr<std::vector<AssetBundleMember>> m_Members;
};

// Closes the bundle's member files and deletes the bundle object; with unloadAllLoadedObjects the
// objects read from its members are deleted too, else they stay, no longer tied to the files. A bundle
// without members logs "Resource file has already been unloaded." and stays.
void UnloadAssetBundleFile(AssetBundle* bundle, bool unloadAllLoadedObjects);
