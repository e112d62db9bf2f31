// Physic materials: what reaches the kit material (clamped when loaded, unclamped when set), the
// anisotropy direction, the old field name, private copies and the default material's mirror.

#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

namespace
{
// Checks engine physic materials by reading back the kit material that the physics scene holds for
// them. A test makes a material, changes it through setters or a load, then looks its index up in
// the scene and compares the descriptor with what was asked for. Waking a material from load is
// what gives it a kit material, so the index is meaningful only after that. Materials registered
// in the fixture's list are deleted at tear-down, before the base fixture goes.
class PhysicMaterialTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Materials)
            DeleteObjectInternal(object);
        PhysicsTest::TearDown();
    }
    // Bounciness is set before the wake-up so that it passes through the load path: Make(1.5f)
    // ends with restitution 1, not 1.5.
    PhysicMaterial& Make(float bounciness = 0.0f)
    {
        PhysicMaterial* material = Object::Produce<PhysicMaterial>();
        material->Reset();
        material->SetBounciness(bounciness);
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Materials.push_back(material);
        return *material;
    }
    PhysicMaterial& Keep(PhysicMaterial* material)
    {
        // Asking for a private copy can return a material already in the list; a second entry
        // would make TearDown delete it twice.
        if (std::find(m_Materials.begin(), m_Materials.end(), material) == m_Materials.end())
            m_Materials.push_back(material);
        return *material;
    }
    static KitMaterialDesc KitDesc(int index)
    {
        KitMaterialDesc desc;
        // The index is used unchecked, so pass only one that has a kit material, never the -1 of a
        // refused one.
        GetPhysicsScene()->GetMaterialFromIndex(index)->SaveToDesc(desc);
        return desc;
    }

    std::vector<Object*> m_Materials;
};
} // namespace

TEST_F(PhysicMaterialTest, LoadedBouncinessIsClampedSetBouncinessIsNot)
{
    PhysicMaterial& material = Make(1.5f);
    EXPECT_EQ(KitDesc(material.GetMaterialIndex()).restitution, 1.0f);
    material.SetBounciness(1.5f);
    EXPECT_EQ(KitDesc(material.GetMaterialIndex()).restitution, 1.5f);
    // The setter stores -0.5 as it is; the load that follows raises it to 0.
    material.SetBounciness(-0.5f);
    material.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(KitDesc(material.GetMaterialIndex()).restitution, 0.0f);
}

TEST_F(PhysicMaterialTest, SecondFrictionDirectionTurnsAnisotropyOnAndOff)
{
    PhysicMaterial& material = Make();
    // The direction reaches the kit normalised: (0, 2, 0) arrives with y = 1.
    material.SetFrictionDirection2(Vector3f(0, 2, 0));
    KitMaterialDesc desc = KitDesc(material.GetMaterialIndex());
    EXPECT_EQ(desc.flags & kKitMaterialAnisotropic, unsigned(kKitMaterialAnisotropic));
    EXPECT_EQ(desc.dirOfAnisotropy.y, 1.0f);
    // A vector this short counts as no direction: the flag goes off and the kit gets 0, neither
    // 0.05 nor a normalised 1.
    material.SetFrictionDirection2(Vector3f(0.05f, 0, 0));
    desc = KitDesc(material.GetMaterialIndex());
    EXPECT_EQ(desc.flags & kKitMaterialAnisotropic, 0u);
    EXPECT_EQ(desc.dirOfAnisotropy.x, 0.0f);
}

TEST_F(PhysicMaterialTest, SerializedFormAndTheOldBouncinessName)
{
    PhysicMaterial& material = Make(0.25f);
    TypeTree tree;
    GenerateTypeTree(material, tree);
    Rows expected{Row(0, "Base", "PhysicMaterial", -1, 0x8000)};
    AppendString(expected, 1, "m_Name", kHideInEditorMask);
    for (const char* name : {"dynamicFriction", "staticFriction", "bounciness"})
        expected.push_back(Row(1, name, "float", 4, 0x800));
    expected.push_back(Row(1, "frictionCombine", "int", 4, 0));
    expected.push_back(Row(1, "bounceCombine", "int", 4, 0));
    AppendFloats(expected, 1, "frictionDirection2", "Vector3f", {"x", "y", "z"}, 0);
    expected.push_back(Row(1, "dynamicFriction2", "float", 4, 0));
    expected.push_back(Row(1, "staticFriction2", "float", 4, 0));
    EXPECT_EQ(FlattenTree(tree), expected);

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(material, &data);
    // Only the name in the type tree changes, the bytes stay the same, so 0.25 can reach the copy
    // only if the reader accepts the old name.
    for (TypeTree& field : tree.m_Children)
        if (field.m_Name == "bounciness")
            field.m_Name = "bouncyness";
    PhysicMaterial& copy = Keep(Object::Produce<PhysicMaterial>());
    SafeReadObject(copy, tree, data, 0);
    EXPECT_EQ(copy.GetBounciness(), 0.25f);

    // The swapped bytes must differ from the native ones, or the round trip would prove nothing;
    // read back and written natively, they must match the first data exactly.
    dynamic_array<UInt8> swapped = WriteSwappedObject(material);
    EXPECT_NE(std::vector<UInt8>(swapped.begin(), swapped.end()), std::vector<UInt8>(data.begin(), data.end()));
    PhysicMaterial& swappedCopy = Keep(Object::Produce<PhysicMaterial>());
    ReadSwappedObject(swappedCopy, swapped);
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(swappedCopy, &again);
    EXPECT_EQ(std::vector<UInt8>(again.begin(), again.end()), std::vector<UInt8>(data.begin(), data.end()));
}

TEST_F(PhysicMaterialTest, PrivateCopiesAreNamedAndOwned)
{
    PhysicMaterial& shared = Make(0.5f);
    shared.SetName("Ice");
    ScopedObject owner(Object::Produce<PhysicMaterial>()); // any object can own a copy
    PhysicMaterial& copy = Keep(PhysicMaterial::GetInstantiatedMaterial(&shared, owner.get()));
    EXPECT_NE(&copy, &shared);
    EXPECT_STREQ(copy.GetName(), "Ice (Instance)");
    EXPECT_EQ(copy.GetBounciness(), 0.5f);
    EXPECT_NE(copy.GetMaterialIndex(), shared.GetMaterialIndex());
    // Asking again with the copy and its own owner returns that same copy instead of a copy of the
    // copy.
    EXPECT_EQ(PhysicMaterial::GetInstantiatedMaterial(&copy, owner.get()), &copy);

    // Without a source material the copy starts from default values and takes "Default" as its
    // base name.
    PhysicMaterial& fresh = Keep(PhysicMaterial::GetInstantiatedMaterial(nullptr, owner.get()));
    EXPECT_STREQ(fresh.GetName(), "Default (Instance)");
    EXPECT_EQ(fresh.GetDynamicFriction(), 0.4f);
    EXPECT_EQ(fresh.GetStaticFriction(), 0.4f);
    EXPECT_EQ(fresh.GetBounciness(), 0.0f);
}

TEST_F(PhysicMaterialTest, DefaultMaterialIsMirroredInMaterialZero)
{
    PhysicMaterial& material = Make(0.3f);
    Manager().SetDefaultMaterial(&material);
    EXPECT_EQ(KitDesc(0).restitution, 0.3f);
    // This setter updates material 0 at once, with no reload.
    material.SetBounceCombine(kKitCombineMax);
    EXPECT_EQ(KitDesc(0).restitutionCombineMode, kKitCombineMax);
    // Frictions reach material 0 only with the next change that copies.
    material.SetDynamicFriction(0.9f);
    // Still the friction copied earlier, although the material itself now holds 0.9.
    EXPECT_EQ(KitDesc(0).dynamicFriction, 0.4f);
    // Waking the default material copies all of it again, which brings the pending 0.9 across.
    material.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(KitDesc(0).dynamicFriction, 0.9f);
    // Without a default material, material 0 is the built-in surface.
    Manager().SetDefaultMaterial(nullptr);
    EXPECT_EQ(KitDesc(0).dynamicFriction, 0.6f);
    EXPECT_EQ(KitDesc(0).restitution, 0.0f);
}

TEST_F(PhysicMaterialTest, RefusedKitMaterialLeavesTheIndexOut)
{
    ScopedLogCatcher log;
    PhysicMaterial& material = Keep(Object::Produce<PhysicMaterial>());
    material.Reset();
    // Set before the first wake-up, because that is when the kit material is created and the
    // negative friction refused. Make() would already have created a valid one.
    material.SetDynamicFriction(-1.0f);
    material.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(material.GetMaterialIndex(), -1);
    EXPECT_TRUE(log.Contains("CreateMaterial: invalid material descriptor"));
    material.SetBounciness(0.5f); // no kit material to change
}
