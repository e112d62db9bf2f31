/*
 * Builds deep copies in separate passes: first blank objects are produced for the whole structure
 * and noted in a table of source and clone IDs, then each source's data is streamed through memory
 * into its clone and the references in it are redirected. The passes cannot be merged, because a
 * reference can be redirected only once its target's clone exists and the table is sorted. Naming
 * and placing come next, and waking last. InstantiateObject runs the whole path, while CloneObject
 * stops before waking and leaves that to AwakeClonedObjects.
 */
#include "Runtime/BaseClasses/CloneObject.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <string>

// Index
//   - Remap table and its remapping function
//   - ProduceClones: the structure of the copies (game objects, component lists, child lists)
//   - CloneObjectImpl: data copied through memory blocks, references redirected
//   - Naming, placing and waking

// ---- Remap table and its remapping function -------------------------------------------------------------
namespace
{
// Looks at the source ID only, so FindClone can search with any clone ID in its probe.
struct SourceLess
{
    bool operator()(const std::pair<SInt32, SInt32>& a, const std::pair<SInt32, SInt32>& b) const
    {
        return a.first < b.first;
    }
};

// Needs the sorted table. With {10, -4} and {12, -6}, asking for 12 gives -6; asking for 11 lands
// on the entry for 12, fails the equality test and gives 0.
SInt32 FindClone(const TempRemapTable& table, SInt32 sourceID)
{
    const auto found =
        std::lower_bound(table.begin(), table.end(), std::make_pair(sourceID, SInt32(0)), SourceLess());
    return found != table.end() && found->first == sourceID ? found->second : 0;
}

// References to a source of the table answer its clone; every other reference stays.
class RemapToClonesFunctor : public GenerateIDFunctor
{
public:
    explicit RemapToClonesFunctor(const TempRemapTable& table) : m_Table(table) {}
    SInt32 GenerateInstanceID(SInt32 oldInstanceID, TransferMetaFlags) override
    {
        const SInt32 clone = FindClone(m_Table, oldInstanceID);
        return clone != 0 ? clone : oldInstanceID;
    }

private:
    // Held by reference, so the table must outlive the functor and stay sorted while it is in use.
    const TempRemapTable& m_Table;
};

// ---- ProduceClones ---------------------------------------------------------------------------------------
Object* ProduceClone(Object& source)
{
    // A script behaviour's copy would get its source's script here; the script runtime sets that up
    // when it exists.
    return Object::Produce(source.GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
}

// The game object with its components, then the children recursively; answers the new transform.
Transform* CloneGameObjectHierarchy(GameObject& source, Transform& sourceTransform, TempRemapTable& table)
{
    GameObject* clone = static_cast<GameObject*>(Object::Produce(ClassID(GameObject)));
    if (clone == nullptr)
        return nullptr;
    table.push_back(std::make_pair(source.GetInstanceID(), clone->GetInstanceID()));

    const int count = source.GetComponentCount();
    GameObject::Container& components = clone->GetComponentContainerInternal();
    // Sized like the source's list so that each component copy keeps its source's index.
    components.resize(count);
    Transform* cloneTransform = nullptr;
    for (int i = 0; i < count; ++i)
    {
        Component* sourceComponent = source.GetComponentPtrAtIndex(i);
        Component* cloneComponent =
            sourceComponent != nullptr ? static_cast<Component*>(ProduceClone(*sourceComponent)) : nullptr;
        // The class ID is kept even where no component could be copied, so the slot still tells
        // what belonged there.
        components[i].classID = source.GetComponentClassIDAtIndex(i);
        components[i].component = cloneComponent;
        if (cloneComponent == nullptr)
            continue;
        // Set by hand because Component::Transfer leaves out m_GameObject under
        // kTransferObjectCopy; the data copy later would not supply it.
        cloneComponent->SetGameObjectInternal(clone);
        table.push_back(std::make_pair(sourceComponent->GetInstanceID(), cloneComponent->GetInstanceID()));
        if (sourceComponent == &sourceTransform)
            cloneTransform = static_cast<Transform*>(cloneComponent);
    }
    if (cloneTransform == nullptr)
        return nullptr;

    Transform::TransformComList& children = cloneTransform->GetChildrenInternal();
    const int childCount = sourceTransform.GetChildrenCount();
    children.resize(size_t(childCount));
    for (int i = 0; i < childCount; ++i)
    {
        Transform& sourceChild = sourceTransform.GetChild(i);
        GameObject* childObject = sourceChild.GetGameObjectPtr();
        Transform* cloneChild =
            childObject != nullptr ? CloneGameObjectHierarchy(*childObject, sourceChild, table) : nullptr;
        // Parent and child links are both made here, between copies only. The topmost copy is
        // given no parent in this pass.
        if (cloneChild != nullptr)
            cloneChild->GetParentPtrInternal() = cloneTransform;
        children[i] = cloneChild;
    }
    return cloneTransform;
}

// A component leads to its game object, which is why cloning one component copies the whole
// object. A component without a game object answers null and is then copied alone, like an asset.
GameObject* FindGameObjectOf(Object& object)
{
    if (object.IsDerivedFrom(ClassID(GameObject)))
        return static_cast<GameObject*>(&object);
    if (object.IsDerivedFrom(ClassID(Component)))
        return static_cast<Component&>(object).GetGameObjectPtr();
    return nullptr;
}

void ProduceClones(Object& source, TempRemapTable& table)
{
    GameObject* gameObject = FindGameObjectOf(source);
    if (gameObject != nullptr)
    {
        Transform* transform = gameObject->QueryComponent<Transform>();
        // A game object without a transform adds nothing to the table, and the clone request ends
        // in null.
        if (transform != nullptr)
            CloneGameObjectHierarchy(*gameObject, *transform, table);
    }
    else
    {
        Object* clone = ProduceClone(source);
        if (clone != nullptr)
            table.push_back(std::make_pair(source.GetInstanceID(), clone->GetInstanceID()));
    }
    // The pairs were added in the order the hierarchy was walked; FindClone's bisection is wrong
    // until they are sorted by source.
    std::sort(table.begin(), table.end(), SourceLess());
}

// ---- CloneObjectImpl -------------------------------------------------------------------------------------
// One block writer (its blocks reused from object to object) and one remap transfer serve every object.
Object* CloneObjectImpl(Object& source, TempRemapTable& table)
{
    table.reserve(64);
    // Has to finish before the functor is used: from here on the table is only read.
    ProduceClones(source, table);

    MemoryCacheWriter memoryCache(kMemSerializationTemp);
    RemapToClonesFunctor functor(table);
    RemapPPtrTransfer remap(kTransferObjectCopy, true);
    remap.SetGenerateIDFunctor(&functor);

    for (const std::pair<SInt32, SInt32>& pair : table)
    {
        Object* sourceObject = PPtrToObject(pair.first);
        Object* cloneObject = PPtrToObject(pair.second);
        if (sourceObject == nullptr || cloneObject == nullptr)
            continue;

        // The stream is new for each object, while the memory blocks behind it are taken up again
        // by InitWrite.
        StreamedBinaryWrite<false> writeStream;
        CachedWriter& writeCache = writeStream.Init(kTransferObjectCopy, BuildTargetSelection::NoTarget());
        writeCache.InitWrite(memoryCache);
        sourceObject->VirtualRedirectTransfer(writeStream);
        writeCache.CompleteWriting();

        // Reading starts only after CompleteWriting, and the length limits it to this object's
        // data, not what a longer earlier object left in the blocks.
        MemoryCacherRead readCache(memoryCache.GetCacheBlocks(), memoryCache.GetFileLength(),
                                   MemoryCacheWriter::kCacheSize);
        StreamedBinaryRead<false> readStream;
        CachedReader& reader = readStream.Init(kTransferObjectCopy);
        reader.InitRead(readCache, 0, memoryCache.GetFileLength());
        cloneObject->VirtualRedirectTransfer(readStream);
        reader.End();

        // The data just read still holds the source's references. With the pair {12, -6}, a
        // reference to 12 becomes -6, while one to 30, which has no pair, stays. Only the clone is
        // passed, so the source keeps its own.
        cloneObject->VirtualRedirectTransfer(remap);
    }
    // Looks up the very object that was asked for: cloning a component answers the component's
    // copy, not its game object.
    const SInt32 cloneID = FindClone(table, source.GetInstanceID());
    return cloneID != 0 ? Object::IDToPointer(cloneID) : nullptr;
}

// ---- Naming, placing and waking --------------------------------------------------------------------------
void AppendCloneToName(Object& clone)
{
    // For a component this renames the game object it sits on, since Component passes names
    // through to it.
    std::string name = clone.GetName();
    name += "(Clone)";
    clone.SetName(name.c_str());
}

Transform* GetTransformOfClone(Object& clone)
{
    if (clone.IsDerivedFrom(ClassID(GameObject)))
        return static_cast<GameObject&>(clone).QueryComponent<Transform>();
    if (clone.IsDerivedFrom(ClassID(Component)))
        return static_cast<Component&>(clone).QueryComponent<Transform>();
    return nullptr;
}

// The position and rotation come as a pair: the rotation is read whenever a position is given, so
// it must not be null then. An asset has no transform and ignores both.
Object* CloneAndPlace(Object& source, const Vector3f* position, const Quaternionf* rotation,
                      TempRemapTable& table)
{
    Object* clone = CloneObjectImpl(source, table);
    if (clone == nullptr)
        return nullptr;
    AppendCloneToName(*clone);
    if (position != nullptr)
    {
        Transform* transform = GetTransformOfClone(*clone);
        if (transform != nullptr)
        {
            transform->SetPosition(*position);
            transform->SetRotationSafe(*rotation);
        }
    }
    return clone;
}
} // namespace

Object* InstantiateObject(Object& source)
{
    TempRemapTable table;
    Object* clone = CloneAndPlace(source, nullptr, nullptr, table);
    AwakeClonedObjects(table);
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* clone = CloneAndPlace(source, &position, &rotation, table);
    AwakeClonedObjects(table);
    return clone;
}

// Hand in an empty table: pairs are added to what it already holds, and all of them are then
// copied and later woken.
Object* CloneObject(Object& source, const Vector3f& position, const Quaternionf& rotation,
                    TempRemapTable& remappedPtrs)
{
    return CloneAndPlace(source, &position, &rotation, remappedPtrs);
}

void AwakeClonedObjects(TempRemapTable& remappedPtrs)
{
    AwakeFromLoadQueue queue;
    queue.Reserve(int(remappedPtrs.size()));
    for (const std::pair<SInt32, SInt32>& pair : remappedPtrs)
    {
        // Looked up by ID again because the caller may have destroyed some copies since
        // CloneObject returned; those are skipped.
        Object* clone = Object::IDToPointer(pair.second);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(*clone);
    }
    // Called after the loop, so every copy has its hide flags cleared before the first one wakes.
    queue.AwakeFromLoadInScriptOrder(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

Object* CastToMonoBehaviour(Object* object)
{
    if (object == nullptr || !object->IsDerivedFrom(ClassID(MonoBehaviour)))
        return nullptr;
    return object;
}
