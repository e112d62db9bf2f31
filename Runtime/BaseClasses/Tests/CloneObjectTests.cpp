// Object cloning: hierarchies copied from any of their components, references inside the copy redirected
// and those outside kept, "(Clone)" naming, poses, waking (or not) and the block writer under the copy.

#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Serialize/MemoryCacher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

enum
{
    CLASS_CloneTestComponent = 35 // an ID the player leaves free
};

// A component with two references and a value; remembers how and under which name it was woken.
class CloneTestComponent : public Component
{
    REGISTER_DERIVED_CLASS(CloneTestComponent, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    CloneTestComponent(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        m_AwakeMode = int(mode);
        m_AwakeName = GetName();
    }

    PPtr<Object> m_Target;
    PPtr<Object> m_Other;
    SInt32 m_Value = 0;
    int m_AwakeMode = -1;    // not serialized
    std::string m_AwakeName; // not serialized

protected:
    ~CloneTestComponent() override = default;
};

template <class TransferFunction> void CloneTestComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Target);
    TRANSFER(m_Other);
    TRANSFER(m_Value);
}
IMPLEMENT_CLASS(CloneTestComponent)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(CloneTestComponent)

namespace
{
void RecordCloneTestClasses()
{
    RegisterClass_CloneTestComponent();
}
RECORD_TEST_CLASSES(RecordCloneTestClasses);

template <class T> T* CloneAs(Object* object)
{
    return dynamic_pptr_cast<T>(object);
}

// Destroys a cloned hierarchy (through any of its objects) at the end of the scope.
class ScopedClone
{
public:
    explicit ScopedClone(Object* clone) : m_ID(clone != nullptr ? clone->GetInstanceID() : 0) {}
    ~ScopedClone()
    {
        Object* object = Object::IDToPointer(m_ID);
        if (Component* component = dynamic_pptr_cast<Component>(object))
            object = component->GetGameObjectPtr();
        if (object != nullptr)
            DestroyObjectHighLevel(object, true);
    }
    ScopedClone(const ScopedClone&) = delete;
    ScopedClone& operator=(const ScopedClone&) = delete;

private:
    int m_ID;
};

// root -> child (with the test component) -> grandchild.
struct Hierarchy
{
    explicit Hierarchy(ScopedGameObjects& objects)
        : root(objects.Make("root")), child(objects.Make("child", &root)),
          grandChild(objects.Make("grandchild", &child))
    {
        component = static_cast<CloneTestComponent*>(
            AddLabelled(child.GetGameObject(), CLASS_CloneTestComponent, "c"));
        component->m_Target = &grandChild.GetGameObject(); // inside the part that is cloned
        component->m_Other = &root;                        // outside it
        component->m_Value = 7;
        child.SetLocalPosition(Vector3f(1, 2, 3));
        grandChild.SetLocalScale(Vector3f(2, 2, 2));
    }
    Transform& root;
    Transform& child;
    Transform& grandChild;
    CloneTestComponent* component;
};

TEST(CloneObject, ComponentOfAChildClonesItsGameObjectAndSubtreeNotItsFather)
{
    InitializeGameObjectTests();
    ScopedGameObjects objects;
    Hierarchy h(objects);

    CloneTestComponent* clone = CloneAs<CloneTestComponent>(InstantiateObject(*h.component));
    ScopedClone cleanup(clone);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, h.component);

    GameObject& cloneObject = clone->GetGameObject();
    EXPECT_STREQ(cloneObject.GetName(), "child(Clone)");
    EXPECT_EQ(cloneObject.GetComponentCount(), h.child.GetGameObject().GetComponentCount());
    Transform& cloneTransform = cloneObject.GetComponent<Transform>();
    EXPECT_EQ(cloneTransform.GetParent(), nullptr); // a root: the source's father is not copied
    EXPECT_EQ(cloneTransform.GetLocalPosition(), Vector3f(1, 2, 3));
    ASSERT_EQ(cloneTransform.GetChildrenCount(), 1);
    Transform& cloneChild = cloneTransform.GetChild(0);
    EXPECT_NE(&cloneChild, &h.grandChild);
    EXPECT_EQ(cloneChild.GetParent(), &cloneTransform);
    EXPECT_STREQ(cloneChild.GetGameObject().GetName(), "grandchild"); // only the result is renamed
    EXPECT_EQ(cloneChild.GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(cloneChild.GetInternalTransformType(), kUniformScaleTransform);

    // References into the copied part now point at the copies; the others are kept.
    EXPECT_EQ(clone->m_Target.GetInstanceID(), cloneChild.GetGameObject().GetInstanceID());
    EXPECT_EQ(clone->m_Other.GetInstanceID(), h.root.GetInstanceID());
    EXPECT_EQ(clone->m_Value, 7);
    // The source is untouched.
    EXPECT_EQ(h.component->m_Target.GetInstanceID(), h.grandChild.GetGameObject().GetInstanceID());
    EXPECT_EQ(h.root.GetChildrenCount(), 1);
    EXPECT_EQ(h.component->GetGameObjectPtr(), &h.child.GetGameObject());

    // Woken together, after naming, as created by code.
    EXPECT_TRUE(cloneObject.IsActive());
    EXPECT_EQ(clone->m_AwakeMode, int(kInstantiateOrCreateFromCodeAwakeFromLoad));
    EXPECT_EQ(clone->m_AwakeName, "child(Clone)");
}

TEST(CloneObject, CloneOfACloneCarriesTheSuffixTwice)
{
    InitializeGameObjectTests();
    ScopedGameObjects objects;
    Transform& source = objects.Make("Crate");

    Object* first = InstantiateObject(source.GetGameObject());
    ScopedClone firstCleanup(first);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "Crate(Clone)");
    Object* second = InstantiateObject(*first);
    ScopedClone secondCleanup(second);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "Crate(Clone)(Clone)");
    EXPECT_NE(CloneAs<GameObject>(second), nullptr);
}

TEST(CloneObject, PoseVariantPlacesTheRootCopyInTheWorld)
{
    InitializeGameObjectTests();
    ScopedGameObjects objects;
    Hierarchy h(objects);
    h.root.SetLocalPosition(Vector3f(100, 0, 0));
    const Quaternionf rotation(0, 0.6f, 0, 0.8f);

    Object* result = InstantiateObject(h.child.GetGameObject(), Vector3f(5, 6, 7), rotation);
    ScopedClone cleanup(result);
    GameObject* clone = CloneAs<GameObject>(result);
    ASSERT_NE(clone, nullptr);
    Transform& transform = clone->GetComponent<Transform>();
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(5, 6, 7));
    EXPECT_EQ(transform.GetPosition(), Vector3f(5, 6, 7));
    EXPECT_NEAR(transform.GetRotation().y, 0.6f, 1e-6f);
    EXPECT_NEAR(transform.GetRotation().w, 0.8f, 1e-6f);
    // The component saw the final pose's name when it woke.
    CloneTestComponent* component = clone->QueryComponent<CloneTestComponent>();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->m_AwakeName, "child(Clone)");
}

TEST(CloneObject, InactiveSourceGivesAnInactiveCopyWhoseBehavioursStayOut)
{
    InitializeGameObjectTests();
    ScopedGameObjects objects;
    Transform& source = objects.Make("sleeper");
    Behaviour* behaviour =
        static_cast<Behaviour*>(AddLabelled(source.GetGameObject(), CLASS_TestBehaviour, "b"));
    ASSERT_TRUE(behaviour->IsAddedToManager());
    source.GetGameObject().Deactivate();
    source.GetGameObject().SetActiveBitInternal(false);

    Object* result = InstantiateObject(source.GetGameObject());
    ScopedClone cleanup(result);
    GameObject* clone = CloneAs<GameObject>(result);
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsSelfActive());
    EXPECT_FALSE(clone->IsActive());
    Behaviour* cloneBehaviour = clone->QueryComponent<Behaviour>();
    ASSERT_NE(cloneBehaviour, nullptr);
    EXPECT_TRUE(cloneBehaviour->GetEnabled());
    EXPECT_FALSE(cloneBehaviour->IsAddedToManager());
}

// CloneObject hands back the table and leaves waking to the caller: until then no behaviour has joined
// its list; waking clears the hide flags of every copy.
TEST(CloneObject, CloneObjectLeavesTheCopiesAsleepUntilAwakeClonedObjects)
{
    InitializeGameObjectTests();
    ScopedGameObjects objects;
    Transform& source = objects.Make("networked");
    AddLabelled(source.GetGameObject(), CLASS_TestBehaviour, "b");

    TempRemapTable table;
    Object* result = CloneObject(source.GetGameObject(), Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1), table);
    ScopedClone cleanup(result);
    GameObject* clone = CloneAs<GameObject>(result);
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "networked(Clone)");
    ASSERT_EQ(table.size(), 3u); // the game object, its transform and its behaviour
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].first, table[i].first);
    Behaviour* behaviour = clone->QueryComponent<Behaviour>();
    ASSERT_NE(behaviour, nullptr);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    // Hide flags are no serialized state; what the caller sets while preparing the copies is cleared.
    EXPECT_EQ(clone->GetHideFlags(), 0);
    clone->SetHideFlags(Object::kHideInHierarchy);

    AwakeClonedObjects(table);
    EXPECT_EQ(clone->GetHideFlags(), 0);
    EXPECT_EQ(behaviour->GetHideFlags(), 0);
    EXPECT_TRUE(behaviour->IsAddedToManager());
}

// An object outside any game object is copied alone.
TEST(CloneObject, AssetIsClonedAlone)
{
    InitializeGameObjectTests();
    ScopedObject asset(Object::Produce(CLASS_TestNamedObject));
    asset->SetName("Stone");
    TempRemapTable table;
    Object* clone = CloneObject(*asset, Vector3f::zero, Quaternionf(0, 0, 0, 1), table);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, asset.get());
    EXPECT_EQ(clone->GetClassID(), int(CLASS_TestNamedObject));
    EXPECT_STREQ(clone->GetName(), "Stone(Clone)");
    EXPECT_STREQ(asset->GetName(), "Stone");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].first, asset->GetInstanceID());
    EXPECT_EQ(table[0].second, clone->GetInstanceID());
    AwakeClonedObjects(table);
    DeleteObjectInternal(clone);
}

TEST(CloneObject, CastToMonoBehaviourAnswersOnlyScriptBehaviours)
{
    InitializeGameObjectTests();
    EXPECT_EQ(CastToMonoBehaviour(nullptr), nullptr);
    ScopedObject asset(Object::Produce(CLASS_TestNamedObject));
    EXPECT_EQ(CastToMonoBehaviour(asset.get()), nullptr);
    ScopedObject script(Object::Produce(ClassID(MonoBehaviour)));
    ASSERT_NE(script.get(), nullptr);
    EXPECT_EQ(CastToMonoBehaviour(script.get()), script.get());
}

// The block writer keeps size / 256 + 1 blocks after completing, grows on locking and never shrinks
// there; what it holds reads back across block boundaries.
TEST(CloneObject, MemoryCacheWriterBlocks)
{
    MemoryCacheWriter writer(kMemSerializationTemp);
    EXPECT_EQ(writer.GetCacheSize(), 256);
    EXPECT_EQ(writer.GetPathName(), "MemoryStream");
    EXPECT_FALSE(writer.DirectWrite(nullptr, 0, 0));

    CachedWriter cache;
    cache.InitWrite(writer);
    const UInt16 odd = 0xBEEF; // two bytes first, so that words straddle the block boundaries
    cache.Write(odd);
    for (UInt32 i = 0; i < 200; ++i)
        cache.Write(i);
    cache.Write(UInt32(0x12345678));
    ASSERT_TRUE(cache.CompleteWriting());
    EXPECT_EQ(writer.GetFileLength(), 806u);
    EXPECT_EQ(writer.GetCacheBlocks().size(), 806u / 256 + 1);
    EXPECT_EQ(writer.GetLockCount(), 0);

    MemoryCacherRead reader(writer.GetCacheBlocks(), writer.GetFileLength(), MemoryCacheWriter::kCacheSize);
    CachedReader read;
    read.InitRead(reader, 0, writer.GetFileLength());
    UInt16 readOdd = 0;
    read.Read(readOdd);
    EXPECT_EQ(readOdd, 0xBEEF);
    for (UInt32 i = 0; i < 200; ++i)
    {
        UInt32 value = 0;
        read.Read(value);
        ASSERT_EQ(value, i);
    }
    UInt32 last = 0;
    read.Read(last);
    EXPECT_EQ(last, 0x12345678u);
    read.End();

    UInt8* begin = nullptr;
    UInt8* end = nullptr;
    writer.LockCacheBlock(9, &begin, &end);
    EXPECT_EQ(end - begin, 256);
    EXPECT_EQ(writer.GetCacheBlocks().size(), 10u);
    writer.UnlockCacheBlock(9);
    writer.LockCacheBlock(2, &begin, &end);
    writer.UnlockCacheBlock(2);
    EXPECT_EQ(writer.GetCacheBlocks().size(), 10u);
    EXPECT_TRUE(writer.CompleteWriting(0));
    EXPECT_EQ(writer.GetCacheBlocks().size(), 1u);

    ScopedLogCatcher log;
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}
} // namespace
