/*
 * Checks the table of 32 navigation layers: its default names and costs, the refusal of bad
 * indices and costs, and its stored form. The tests work directly on a table object made afresh
 * for each of them and never put it in the manager context, so a change in one cannot reach
 * another. Refused calls are judged twice, by the value left in the table and by the error
 * captured from the log.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cmath>
#include <limits>

namespace
{
class NavMeshLayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        m_Layers.reset(new ScopedObject(Object::Produce(ClassID(NavMeshLayers))));
    }
    NavMeshLayers& Layers() { return static_cast<NavMeshLayers&>(**m_Layers); }

    std::unique_ptr<ScopedObject> m_Layers;
};

TEST_F(NavMeshLayersTest, DefaultsAndNames)
{
    NavMeshLayers& layers = Layers();
    EXPECT_EQ(2, layers.GetNavMeshLayerFromName("Jump"));
    // Names must match exactly: neither another case nor a trailing space finds the layer, and an
    // unknown name gives -1.
    EXPECT_EQ(-1, layers.GetNavMeshLayerFromName("jump"));
    EXPECT_EQ(-1, layers.GetNavMeshLayerFromName("Jump "));
    EXPECT_EQ(3, layers.GetNavMeshLayerFromName("")); // the first user layer has no name yet
    EXPECT_EQ(1, layers.GetNavMeshLayerFromName("Not Walkable"));
    EXPECT_EQ(2.0f, layers.GetLayerCost(2));
    EXPECT_EQ(1.0f, layers.GetLayerCost(31));
    EXPECT_EQ(0, layers.GetLayer(1).editType);
    EXPECT_EQ(3, layers.GetLayer(31).editType);

    layers.SetLayerCost(5, 3.0f);
    EXPECT_EQ(3.0f, layers.GetLayerCost(5));
    // Reset restores the costs and built-in names but keeps user names.
    const_cast<NavMeshLayerData&>(layers.GetLayer(4)).name = "Mud";
    layers.Reset();
    EXPECT_EQ(1.0f, layers.GetLayerCost(5));
    EXPECT_EQ(4, layers.GetNavMeshLayerFromName("Mud"));
}

TEST_F(NavMeshLayersTest, IndicesOutsideTheTableAreRefused)
{
    NavMeshLayers& layers = Layers();
    // 32 is the first index past the end and -1 the last before the start. The getter and the
    // setter must each log one error, and the getter gives 0.
    for (int index : {32, -1, 1000})
    {
        SCOPED_TRACE(index);
        LogListenerCapture log;
        EXPECT_EQ(0.0f, layers.GetLayerCost(index));
        layers.SetLayerCost(index, 7.0f);
        const std::vector<CapturedLogEntry> entries = log.GetEntries();
        ASSERT_EQ(2u, entries.size());
        for (const CapturedLogEntry& entry : entries)
        {
            EXPECT_EQ(LogType_Error, entry.type);
            EXPECT_NE(std::string::npos, entry.text.find("Index out of bounds"));
        }
    }
    // The refused cost of 7 must not have landed in another layer, as it could if an index were
    // wrapped or clamped.
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        EXPECT_NE(7.0f, layers.GetLayerCost(i));
}

TEST_F(NavMeshLayersTest, CostsNoPathSearchCanUseAreRefusedAndTheOldCostKept)
{
    NavMeshLayers& layers = Layers();
    layers.SetLayerCost(5, 3.0f);
    const float kInf = std::numeric_limits<float>::infinity();
    struct
    {
        float cost;
        const char* shown;
    } const refused[] = {{std::nanf(""), "nan"}, {kInf, "inf"},
                         {-kInf, "-inf"},        {-5.0f, "-5"},
                         {-1e-30f, "-1e-30"},    {std::numeric_limits<float>::max(), "3.40282e+38"},
                         {2e30f, "2e+30"}};
    for (const auto& bad : refused)
    {
        SCOPED_TRACE(bad.shown);
        LogListenerCapture log;
        layers.SetLayerCost(5, bad.cost);
        // The old cost has to survive each round, since the next message names it again as the
        // cost that is kept.
        EXPECT_EQ(3.0f, layers.GetLayerCost(5));
        const std::vector<CapturedLogEntry> entries = log.GetEntries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(LogType_Error, entries[0].type);
        EXPECT_NE(std::string::npos,
                  entries[0].text.find(
                      std::string("NavMesh.SetLayerCost: a layer cost is a number from 0 to 1e30, not ") +
                      bad.shown + "; layer 5 keeps its cost 3."))
            << entries[0].text;
    }
    // Both ends of the range, 0 and 1e30, are accepted, and without a log entry.
    for (float usable : {0.0f, 0.25f, 1000.0f, 1e30f})
    {
        LogListenerCapture log;
        layers.SetLayerCost(5, usable);
        EXPECT_EQ(usable, layers.GetLayerCost(5));
        EXPECT_TRUE(log.GetEntries().empty());
    }
}

TEST_F(NavMeshLayersTest, TypeTreeMarksFixedFieldsAndTheFormRoundTrips)
{
    NavMeshLayers& layers = Layers();
    TypeTree tree;
    GenerateTypeTree(layers, tree);
    std::vector<const TypeTree*> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(&child);
    ASSERT_GE(fields.size(), 32u);
    // The layers are the last 32 children, after the inherited fields; the check above keeps this
    // subtraction from going below zero. The first three are built in, so user layer n is table
    // entry n + 3 and the last, entry 31, is user layer 28.
    const TypeTree* const* entries = &fields[fields.size() - 32];
    EXPECT_EQ("Built-in Layer 0", std::string(entries[0]->m_Name.c_str()));
    EXPECT_EQ("Built-in Layer 2", std::string(entries[2]->m_Name.c_str()));
    EXPECT_EQ("User Layer 0", std::string(entries[3]->m_Name.c_str()));
    EXPECT_EQ("User Layer 28", std::string(entries[31]->m_Name.c_str()));
    EXPECT_EQ("NavMeshLayerData", std::string(entries[0]->m_Type.c_str()));
    // name, cost, editType: 0x10 where the edit type forbids editing; editType always 0x11.
    struct
    {
        int layer;
        bool nameFixed, costFixed;
    } const cases[] = {{0, true, false}, {1, true, true}, {2, true, false}, {3, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.layer);
        std::vector<const TypeTree*> own;
        for (const TypeTree& child : entries[c.layer]->m_Children)
            own.push_back(&child);
        ASSERT_EQ(3u, own.size());
        EXPECT_EQ("name", std::string(own[0]->m_Name.c_str()));
        EXPECT_EQ(c.nameFixed, (own[0]->m_MetaFlag & 0x10) != 0);
        EXPECT_EQ(c.costFixed, (own[1]->m_MetaFlag & 0x10) != 0);
        EXPECT_EQ(0x11, own[2]->m_MetaFlag & 0x11);
    }

    layers.SetLayerCost(7, 4.5f);
    const_cast<NavMeshLayerData&>(layers.GetLayer(7)).name = "Water";
    dynamic_array<UInt8> bytes;
    WriteObjectToVector(layers, &bytes);
    // A new table starts with default values, so the cost 4.5 and the name found in it can only
    // have come from the bytes. Layer 2 was not changed and must come back with its default cost
    // of 2.
    ScopedObject loaded(Object::Produce(ClassID(NavMeshLayers)));
    ReadObjectFromVector(loaded.get(), bytes);
    const NavMeshLayers& read = static_cast<const NavMeshLayers&>(*loaded);
    EXPECT_EQ(4.5f, read.GetLayerCost(7));
    EXPECT_EQ(7, read.GetNavMeshLayerFromName("Water"));
    EXPECT_EQ(2.0f, read.GetLayerCost(2));
}
} // namespace
