// The animation binder: transform, generic field, material and blend-shape slots, and whole-set
// binding (erasing what does not bind, renumbering, the material list, the affected transforms).

#include "Runtime/Animation/Tests/AnimationTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Each test builds a small hierarchy of game objects, asks the binder to turn curve identities
// into bound slots, and compares the slot's type word, address, object or index with the live
// field it should name. The first tests bind one curve at a time through BindCurve. Blend-shape
// names go through a static parser that needs no scene. The whole-set tests hand a CurveIDSet to
// BindCurves, which shrinks the set and fills parallel results, so an index in the set is also an
// index in the bound list. The last test covers the set by itself, with its hash and its growth.
class AnimationBinderTest : public testing::Test
{
protected:
    void SetUp() override { InitializeRendererTests(); }

    ScopedGameObjects m_Objects;
    AnimationBinder& m_Binder = GetAnimationBinder();
};

TEST_F(AnimationBinderTest, TransformCurvesBindAlongTheirPath)
{
    Transform& root = m_Objects.Make("Root");
    Transform& arm = m_Objects.Make("Arm", &root);
    Transform& hand = m_Objects.Make("Hand", &arm);

    BoundCurve bound;
    // The empty path names the root itself, and a path with names starts at the root's children,
    // so "Arm/Hand" below does not contain "Root".
    ASSERT_TRUE(m_Binder.BindCurve(MakeCurveID("", ClassID(Transform), "m_LocalPosition"), root, bound));
    EXPECT_EQ(bound.targetType, UInt32(kBindTransformPosition));
    // The expected address is that of the vector stored inside the transform, so the slot points
    // straight at the component's data.
    EXPECT_EQ(bound.targetPtr, &root.GetLocalPosition());
    EXPECT_EQ(bound.targetObject, &root);
    EXPECT_EQ(bound.targetInstanceID, root.GetInstanceID());

    ASSERT_TRUE(m_Binder.BindCurve(MakeCurveID("Arm/Hand", ClassID(Transform), "m_LocalRotation"), root, bound));
    EXPECT_EQ(bound.targetType, UInt32(kBindTransformRotation));
    EXPECT_EQ(bound.targetPtr, &hand.GetLocalRotation());

    // Two different refusals: Arm has no child called Foot, and Arm exists but carries no Camera
    // component.
    EXPECT_FALSE(m_Binder.BindCurve(MakeCurveID("Arm/Foot", ClassID(Transform), "m_LocalRotation"), root, bound));
    EXPECT_FALSE(m_Binder.BindCurve(MakeCurveID("Arm", ClassID(Camera), "m_Depth"), root, bound));
}

TEST_F(AnimationBinderTest, FieldsBindThroughTheTypeTreeByType)
{
    Transform& root = m_Objects.Make("Root");
    AnimatedTestComponent& component = AddTestComponent<AnimatedTestComponent>(root, ClassID(AnimatedTestComponent));

    BoundCurve bound;
    // One axis of the position binds as a plain float at the address of x, whereas the whole
    // "m_LocalPosition" in the previous test gets the transform position type.
    ASSERT_TRUE(m_Binder.BindCurve(MakeCurveID("", ClassID(Transform), "m_LocalPosition.x"), root, bound));
    EXPECT_EQ(bound.targetType, UInt32(kBindFloat));
    EXPECT_EQ(bound.targetPtr, &root.GetLocalPosition().x);

    const int classID = ClassID(AnimatedTestComponent);
    ASSERT_TRUE(m_Binder.BindCurve(MakeCurveID("", classID, "m_Speed"), root, bound));
    EXPECT_EQ(bound.targetType, UInt32(kBindFloat));
    EXPECT_EQ(bound.targetPtr, &component.m_Speed);
    // Bool fields have a bound type of their own, because the curve delivers a float and the field
    // cannot take it as it is.
    ASSERT_TRUE(m_Binder.BindCurve(MakeCurveID("", classID, "m_Flag"), root, bound));
    EXPECT_EQ(bound.targetType, UInt32(kBindFloatToBool));
    EXPECT_EQ(bound.targetPtr, &component.m_Flag);
    EXPECT_FALSE(m_Binder.BindCurve(MakeCurveID("", classID, "m_Count"), root, bound)) << "an int is not animated";
    EXPECT_FALSE(m_Binder.BindCurve(MakeCurveID("", classID, "m_Missing"), root, bound));

    // A second object of the class binds through the cached tree to its own fields.
    Transform& other = m_Objects.Make("Other");
    // Comparing with the second component's own address catches a cache that keeps absolute
    // pointers: such a cache would return the m_Speed of the first component here.
    AnimatedTestComponent& second = AddTestComponent<AnimatedTestComponent>(other, classID);
    ASSERT_TRUE(m_Binder.BindCurve(MakeCurveID("", classID, "m_Speed"), other, bound));
    EXPECT_EQ(bound.targetPtr, &second.m_Speed);
}

TEST_F(AnimationBinderTest, MaterialAttributesGiveKindComponentAndIndex)
{
    Transform& root = m_Objects.Make("Root");
    MakeRenderer(m_Objects, "Body", &root);
    struct Case
    {
        const char* attribute;
        bool binds;
        int kind;
        int component;
        int materialIndex;
        const char* property;
    };
    // A leading "[n]." picks the material, and without it the index is 0. The suffix picks the
    // component. "[2]._MainTex.oy" thus gives material 2, property _MainTex and component 3, as
    // sx, sy, ox and oy count from 0 to 3. Among the refused names, q is no component, and
    // "[1]_Color" lacks the dot after the bracket.
    const Case cases[] = {
        {"_Color.a", true, kBindMaterialColor, 3, 0, "_Color"},
        {"_Color.r", true, kBindMaterialColor, 0, 0, "_Color"},
        {"_Vec.y", true, kBindMaterialColor, 1, 0, "_Vec"},
        {"_Vec.z", true, kBindMaterialColor, 2, 0, "_Vec"},
        {"[2]._MainTex.sx", true, kBindMaterialScaleOffset, 0, 2, "_MainTex"},
        {"[2]._MainTex.sy", true, kBindMaterialScaleOffset, 1, 2, "_MainTex"},
        {"[2]._MainTex.ox", true, kBindMaterialScaleOffset, 2, 2, "_MainTex"},
        {"[2]._MainTex.oy", true, kBindMaterialScaleOffset, 3, 2, "_MainTex"},
        {"_MainTex.rotation", true, kBindMaterialTextureValue, 0, 0, "_MainTex"},
        {"_Shininess", true, kBindMaterialFloat, 0, 0, "_Shininess"},
        {"[1]._Shininess", true, kBindMaterialFloat, 0, 1, "_Shininess"},
        {"_Color.q", false, 0, 0, 0, ""},
        {"[1]_Color", false, 0, 0, 0, ""},
        {"[-1]._Color.r", false, 0, 0, 0, ""}, // no material has a negative index
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        BoundCurve bound;
        const bool bound_ = m_Binder.BindCurve(MakeCurveID("Body", ClassID(Material), c.attribute), root, bound);
        ASSERT_EQ(bound_, c.binds);
        // A refused attribute is judged by the return value alone; the slot's contents are not
        // examined.
        if (!c.binds)
            continue;
        FastPropertyName name;
        // The property text is turned into its index so that it can be compared with the
        // identifier packed into the type word.
        name.SetName(c.property);
        // Kind, component and property are all unpacked from the one targetType word, while the
        // material index is read through GetIndex.
        EXPECT_EQ(GetBoundCurveKind(bound.targetType), c.kind);
        EXPECT_EQ(GetBoundComponent(bound.targetType), c.component);
        EXPECT_EQ(GetBoundPropertyID(bound.targetType), name.index);
        EXPECT_EQ(bound.GetIndex(), c.materialIndex);
    }
}

TEST_F(AnimationBinderTest, BlendShapeIndexMustBeWithinTheRenderersWeights)
{
    UInt32 kindWord = 0;
    {
        ScopedLogCatcher log;
        // An index must be smaller than the weight count: 3 against 2 is refused with a message,
        // and the same name passes below with a count of 5.
        EXPECT_FALSE(AnimationBinder::ParseBlendShapeAttribute("blendShapeWeights[3]", 2, "Face", kindWord));
        EXPECT_TRUE(log.Contains(
            "BlendShape curve index (3) on AnimationClip is higher than total BlendShape count (2) on renderer 'Face'"));
    }
    ASSERT_TRUE(AnimationBinder::ParseBlendShapeAttribute("blendShapeWeights[3]", 5, "Face", kindWord));
    // For index 3 the word is 54, which is 3 × 16 + 6. An index shifted up by four bits also
    // agrees with the limit tested below, as 268435456 is 2 to the power 28 and 28 + 4 bits fill
    // the word.
    EXPECT_EQ(kindWord, 54u);
    {
        ScopedLogCatcher log;
        // The weight count is one more than the index, so the check against the renderer passes
        // and the supported maximum is what refuses the curve.
        EXPECT_FALSE(AnimationBinder::ParseBlendShapeAttribute("blendShapeWeights[268435456]", 268435457, "Face",
                                                               kindWord));
        EXPECT_TRUE(log.Contains("higher than total supported BlendShape count (268435456) on renderer 'Face'"));
    }
    // Names of the wrong form, with a negative index, an unclosed bracket or another prefix, are
    // refused silently. The catcher is a fresh one, so the messages provoked above do not count in
    // its total.
    ScopedLogCatcher log;
    EXPECT_FALSE(AnimationBinder::ParseBlendShapeAttribute("blendShapeWeights[-1]", 5, "Face", kindWord));
    EXPECT_FALSE(AnimationBinder::ParseBlendShapeAttribute("blendShapeWeights[1", 5, "Face", kindWord));
    EXPECT_FALSE(AnimationBinder::ParseBlendShapeAttribute("weights[1]", 5, "Face", kindWord));
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(AnimationBinderTest, WholeSetDropsWhatDoesNotBindAndRenumbersTheRest)
{
    Transform& root = m_Objects.Make("Root");
    m_Objects.Make("Arm", &root);
    // Two of the five cannot bind: no child is called Leg, and a transform has no m_Nothing field.
    const CurveID ids[] = {
        MakeCurveID("", ClassID(Transform), "m_LocalPosition"),
        MakeCurveID("Leg", ClassID(Transform), "m_LocalPosition"),
        MakeCurveID("Arm", ClassID(Transform), "m_LocalRotation"),
        MakeCurveID("Arm", ClassID(Transform), "m_Nothing"),
        MakeCurveID("Arm", ClassID(Transform), "m_LocalScale"),
    };
    CurveIDSet set;
    for (const CurveID& id : ids)
        set.Insert(id);

    std::vector<BoundCurve> bound;
    std::vector<BoundMaterial> materials;
    std::vector<Transform*> transforms;
    // Starting with every bit set shows that BindCurves assigns the mask; if it only added bits,
    // the result would still be -1.
    int mask = -1;
    m_Binder.BindCurves(set, root, bound, materials, transforms, mask);
    ASSERT_EQ(bound.size(), 3u);
    EXPECT_EQ(set.size(), 3);
    // Survivors keep their order and close the gaps: the third identity moves from 2 to 1 and the
    // fifth from 4 to 2, which keeps set indices equal to positions in the bound list.
    EXPECT_EQ(set.Find(ids[0]), 0);
    EXPECT_EQ(set.Find(ids[1]), -1);
    EXPECT_EQ(set.Find(ids[2]), 1);
    EXPECT_EQ(set.Find(ids[3]), -1);
    EXPECT_EQ(set.Find(ids[4]), 2);
    EXPECT_EQ(bound[0].targetType, UInt32(kBindTransformPosition));
    EXPECT_EQ(bound[1].targetType, UInt32(kBindTransformRotation));
    EXPECT_EQ(bound[2].targetType, UInt32(kBindTransformScale));
    EXPECT_EQ(mask, kAnimatesPosition | kAnimatesRotation | kAnimatesScale);
    ASSERT_EQ(transforms.size(), 1u) << "the root's subtree is notified through the root";
    EXPECT_EQ(transforms[0], &root);
}

TEST_F(AnimationBinderTest, AffectedTransformsAreTheTopmostAnimated)
{
    Transform& root = m_Objects.Make("Root");
    Transform& child = m_Objects.Make("Child", &root);
    m_Objects.Make("Grandchild", &child);
    Transform& other = m_Objects.Make("Other", &root);
    CurveIDSet set;
    // Child and Grandchild are both animated, but Grandchild lies below Child, so Child alone is
    // expected in the transform list. The root has no curve of its own here.
    set.Insert(MakeCurveID("Child", ClassID(Transform), "m_LocalPosition.y"));
    set.Insert(MakeCurveID("Child/Grandchild", ClassID(Transform), "m_LocalScale.x"));
    set.Insert(MakeCurveID("Other", ClassID(Material), "_Color.r"));

    std::vector<BoundCurve> bound;
    std::vector<BoundMaterial> materials;
    std::vector<Transform*> transforms;
    int mask = 0;
    GetAnimationBinder().BindCurves(set, root, bound, materials, transforms, mask);
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms[0], &child);
    EXPECT_EQ(mask, 9);
    EXPECT_EQ(bound.size(), 2u) << "Other has no renderer";

    // Material curves share one entry per (material, renderer) in the material list.
    TestRenderer& renderer = AddTestComponent<TestRenderer>(other, ClassID(TestRenderer));
    // This identity has to be inserted again because the first BindCurves erased it from the set
    // when Other had no renderer.
    set.Insert(MakeCurveID("Other", ClassID(Material), "_Color.r"));
    set.Insert(MakeCurveID("Other", ClassID(Material), "_Color.g"));
    set.Insert(MakeCurveID("Other", ClassID(Material), "[1]._Color.g"));
    m_Binder.BindCurves(set, root, bound, materials, transforms, mask);
    // Two transform curves and three material curves make 5. Had the second call appended to the
    // earlier results, there would be 7.
    ASSERT_EQ(bound.size(), 5u);
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].materialIndex, 0);
    EXPECT_EQ(materials[1].materialIndex, 1);
    EXPECT_EQ(materials[0].renderer, &renderer);
    // The _Color.r and _Color.g curves share index 0 and the "[1]" curve has index 1, in line with
    // the order of the material list.
    EXPECT_EQ(bound[2].GetIndex(), 0);
    EXPECT_EQ(bound[3].GetIndex(), 0);
    EXPECT_EQ(bound[4].GetIndex(), 1);
}

TEST(CurveIDSetTest, IdentitiesAreKeyedByAllTheirPartsAndSurviveGrowth)
{
    // Class numbers 0 and 1 give the same hash here, so equal hashes do not prove equal
    // identities.
    EXPECT_EQ(CalculateCurveIDHash("", "", 0), 2u);
    EXPECT_EQ(CalculateCurveIDHash("", "", 1), 2u);
    // ELF("ab") = 0x672; each byte of a high character counts as negative.
    EXPECT_EQ(CalculateCurveIDHash("ab", "", 4), 0x672u ^ 4u);
    // The class number 0 changes nothing here. The top four bits, 0xF0000000, are shifted down by
    // 24 to 0xF0 and combined by exclusive or: 0xC3 ^ 0xF0 is 0x33. The top bits are then cleared,
    // which leaves 0x0FFFFF33.
    EXPECT_EQ(CalculateCurveIDHash("\xC3", "", 0), 0x0FFFFF33u); // 0xFFFFFFC3 folded

    CurveIDSet set;
    const CurveID position = MakeCurveID("A", ClassID(Transform), "m_LocalPosition");
    CurveID scripted = position;
    // The two identities differ in the script pointer alone, so the separate index 1 below proves
    // that the script is part of the key.
    scripted.script = reinterpret_cast<MonoScript*>(&set);
    EXPECT_EQ(set.Insert(position), 0);
    EXPECT_EQ(set.Insert(scripted), 1);
    // Inserting a duplicate returns the index of the existing entry and does not enlarge the set.
    EXPECT_EQ(set.Insert(position), 0);
    for (int i = 0; i < 3000; ++i)
        set.Insert(MakeCurveID(std::to_string(i).c_str(), ClassID(Transform), "m_LocalScale"));
    // 2 + 3000 entries, since the repeated insertion added none. The last name, "2999", therefore
    // has index 2 + 2999 = 3001, and the first entry must still be found at 0 after the growth.
    EXPECT_EQ(set.size(), 3002);
    EXPECT_EQ(set.Find(position), 0);
    EXPECT_EQ(set.Find(MakeCurveID("2999", ClassID(Transform), "m_LocalScale")), 3001);
}
} // namespace
