/*
 * Answers two questions about loaded assets: which ones are stored under a path, and which others
 * must be loaded along with one. Transfer fills both tables and sorts the dependency list by
 * instance ID, the order FindDependency needs for its binary search. PreloadDependencies then
 * walks that list from one asset, calling FindDependency at each step.
 */
#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <set>

IMPLEMENT_CLASS(ResourceManager)

template <class TransferFunction> void ResourceManager_Dependency::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Object);
    TRANSFER(m_Dependencies);
}

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Container);
    TRANSFER(m_DependentAssets);
    // The lookup is a binary search; a file may store the list in any order.
    if (transfer.IsReading())
        SortDependentAssets();
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(ResourceManager)

ResourceManager& GetResourceManager()
{
    return static_cast<ResourceManager&>(GetManagerFromContext(ManagerContext::kResourceManager));
}

namespace
{
bool LessByObject(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}
} // namespace

void ResourceManager::SortDependentAssets()
{
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(), LessByObject);
}

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    // Only the query is folded, so the stored keys must already be lower case to be found.
    const EngineString lower = ToLower(path);
    return m_Container.equal_range(std::string(lower.begin(), lower.end()));
}

const ResourceManager_Dependency* ResourceManager::FindDependency(int instanceID) const
{
    ResourceManager_Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, LessByObject);
    // lower_bound gives the first entry not less than the key, which may be another asset: with
    // IDs 10, 20 and 30, a search for 15 lands on 20 and must return null.
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    // Depth first, each dependency loaded before its own dependencies are visited. An explicit stack
    // keeps a long chain in a damaged file from exhausting the call stack.
    struct Visit
    {
        const ResourceManager_Dependency* entry;
        size_t next;
    };
    std::set<int> visited;
    std::vector<Visit> stack;
    auto enter = [&](int id)
    {
        if (visited.count(id) != 0)
            return;
        const ResourceManager_Dependency* entry = FindDependency(id);
        if (entry == nullptr)
            return;
        // Marked on entry, not on leaving, so a cycle such as A to B to A finds A already visited
        // and stops.
        visited.insert(id);
        stack.push_back(Visit{entry, 0});
    };
    enter(instanceID);
    while (!stack.empty())
    {
        Visit& top = stack.back();
        if (top.next == top.entry->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // Copied, with the position advanced, before enter runs: its push_back may reallocate the
        // stack and leave top dangling.
        const PPtr<Object> dependency = top.entry->m_Dependencies[top.next++];
        dependency.Get();
        enter(dependency.GetInstanceID());
    }
}
