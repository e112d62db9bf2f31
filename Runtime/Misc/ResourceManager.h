#pragma once
// ResourceManager: the global manager (context slot 13, loaded from "mainData") that maps the paths of
// the game's "Resources" assets to the assets, and lists for some assets the other assets they need.
// Loading resources by path from scripts works on it.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// The assets one asset needs loaded with it.
struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class ResourceManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(ResourceManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Resource path (lower case) to asset; several assets may share a path.
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    ResourceManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    // The entries stored under the path, compared after folding ASCII letters to lower case.
    Range GetPathRange(const std::string& path) const;
    // Every entry in key order.
    const Container& GetAll() const { return m_Container; }
    // Loads every asset the asset depends on, directly or through other dependencies; cycles end.
    void PreloadDependencies(int instanceID);

protected:
    ~ResourceManager() override = default;

private:
    void SortDependentAssets();
    const ResourceManager_Dependency* FindDependency(int instanceID) const;

    std::vector<ResourceManager_Dependency> m_DependentAssets; // sorted by m_Object's instance ID
    Container m_Container;
};

ResourceManager& GetResourceManager();
