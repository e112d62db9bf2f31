// Light probes: a random probe set's cells made by scipy's Delaunay triangulation (with open cells past
// the hull, by the cells script), the walk to a position's cell, its weights and blended coefficients
// against scipy's, the coefficient and data checks, and the stored form.
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{
// One point with scipy's answer for it. weights[j] belongs to probes[j]; that order need not be
// the corner order of the cell the walk finds, so a comparison has to match by probe index.
struct ProbeQuery
{
    Vector3f position;
    int probes[4];
    float weights[4];
};

// The script's answer, its members in the order they are read. In cells the inner ones come first
// and the open ones after them: the tests take the number of inner cells as the index of the first
// open one.
struct ProbeSet
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> rays;
    std::vector<Tetrahedron> cells;
    std::vector<ProbeQuery> queries;
};

// Checks nothing itself: a failed read marks the stream, and MakeProbeSet looks at that mark once,
// at its end.
Vector3f ReadVector(std::istream& in)
{
    Vector3f v;
    in >> v.x >> v.y >> v.z;
    return v;
}

// The cells script's answer for a random set of probes and query points inside its hull.
ProbeSet MakeProbeSet(int seed, int probes, int queries)
{
    const std::string command = std::string(TEST_PYTHON) + " " + LIGHT_PROBE_CELLS_SCRIPT + " --random " +
                                std::to_string(seed) + " " + std::to_string(probes) + " " +
                                std::to_string(queries);
    std::string text;
    // If the pipe does not open, text stays empty, the counts stay 0 and the loops below do
    // nothing; the stream check at the end then fails the test.
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t read;
        while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            text.append(buffer, read);
        // pclose waits for the script and gives its exit status, so a script that stops with an
        // error is reported here along with what it had printed.
        EXPECT_EQ(pclose(pipe), 0) << text;
    }
    std::istringstream in(text);
    ProbeSet set;
    // Takes the label in front of a section's count. It is not compared with anything, so the
    // order of the sections alone decides what the numbers mean.
    std::string word;
    int count = 0;
    in >> word >> count;
    for (int i = 0; i < count; ++i)
        set.positions.push_back(ReadVector(in));
    in >> word >> count;
    for (int i = 0; i < count; ++i)
        set.rays.push_back(ReadVector(in));
    in >> word >> count;
    for (int i = 0; i < count; ++i)
    {
        Tetrahedron t;
        for (int& index : t.indices)
            in >> index;
        for (int& neighbor : t.neighbors)
            in >> neighbor;
        // The 12 matrix values come row by row: the fifth one read is Get(1, 0).
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                in >> t.matrix.Get(row, column);
        set.cells.push_back(t);
    }
    in >> word >> count;
    for (int i = 0; i < count; ++i)
    {
        ProbeQuery q;
        q.position = ReadVector(in);
        for (int& probe : q.probes)
            in >> probe;
        for (float& weight : q.weights)
            in >> weight;
        set.queries.push_back(q);
    }
    // A stream that has failed stays failed, so this one check covers the reads above. Reaching
    // the end of the text with the last number is no failure.
    EXPECT_TRUE(in) << "the cells script's answer could not be read: " << text;
    return set;
}

// Probe i's coefficient j is a value of its own, so blends show which probes took part.
std::vector<LightProbeCoefficients> NumberedCoefficients(size_t count)
{
    std::vector<LightProbeCoefficients> coefficients(count);
    // Probe 3's coefficient 5 is sin(3 * 27 + 5) = sin(86). No two coefficients share an argument,
    // and the values stay within -1 to 1, so one absolute tolerance suits the blends.
    for (size_t i = 0; i < count; ++i)
        for (int j = 0; j < LightProbeCoefficients::kCount; ++j)
            coefficients[i].sh[j] = std::sin(float(i * 27 + size_t(j)));
    return coefficients;
}

// Gives a test its own LightProbes object filled from the shared probe set, so a test may replace
// the object's data without changing what the next one starts from.
class LightProbesTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        // The script runs once for the whole suite.
        static const ProbeSet s_Set = MakeProbeSet(7, 30, 60);
        m_Set = s_Set;
        ASSERT_EQ(m_Set.positions.size(), 30u);
        m_Probes = static_cast<LightProbes*>(Object::Produce(ClassID(LightProbes)));
        m_Probes->SetData(m_Set.positions, NumberedCoefficients(30), m_Set.cells, m_Set.rays);
        ASSERT_TRUE(m_Probes->IsUsable());
    }
    void TearDown() override
    {
        // TearDown runs even after a fatal failure in SetUp, when the object may not have been
        // made yet. It is deleted before the base fixture is taken down.
        if (m_Probes != nullptr)
            DeleteObjectInternal(m_Probes);
        LightingTest::TearDown();
    }

    struct Answer
    {
        int cell = -1;
        float coefficients[27];
        float weights[4];
        float hullParameter = 0.0f;
    };
    // The cell argument goes both ways: it carries the hint in and the found cell out, so it is
    // loaded before the call. remembered stands for the renderer's own cell and may be null.
    Answer Interpolate(const Vector3f& position, int hint = -1, int* remembered = nullptr)
    {
        Answer answer;
        answer.cell = hint;
        m_Probes->GetInterpolatedLightProbe(position, remembered, answer.coefficients, answer.cell,
                                            answer.weights, answer.hullParameter);
        return answer;
    }
    // An inner cell has four probes, while an open one has three and a negative fourth index. The
    // result doubles as the index of the first open cell.
    int InnerCellCount() const
    {
        int inner = 0;
        for (const Tetrahedron& t : m_Set.cells)
            inner += t.indices[3] >= 0 ? 1 : 0;
        return inner;
    }

    ProbeSet m_Set;
    LightProbes* m_Probes = nullptr;
};

TEST_F(LightProbesTest, InsideTheHullTheWeightsAndTheBlendAgreeWithScipy)
{
    // Without this count an empty query list would pass the loop below with nothing compared.
    ASSERT_EQ(m_Set.queries.size(), 60u);
    const std::vector<LightProbeCoefficients>& sh = m_Probes->GetCoefficients();
    for (const ProbeQuery& q : m_Set.queries)
    {
        SCOPED_TRACE(testing::Message() << q.position.x << ", " << q.position.y << ", " << q.position.z);
        const Answer answer = Interpolate(q.position);
        ASSERT_GE(answer.cell, 0);
        const Tetrahedron& cell = m_Probes->GetTetrahedra()[size_t(answer.cell)];
        ASSERT_GE(cell.indices[3], 0) << "an open cell for a point inside the hull";
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            // A point on a face between two cells has a weight of about 0, which rounding may push
            // slightly below.
            EXPECT_GE(answer.weights[k], -1e-5f);
            sum += answer.weights[k];
            // The same probe carries the same weight in scipy's cell.
            float expected = -1.0f;
            // Corners are matched by probe: if the cell's corner 2 is scipy's corner 0, weights[2]
            // is compared with q.weights[0]. A probe missing from scipy's cell leaves -1, which no
            // weight accepted above comes near.
            for (int j = 0; j < 4; ++j)
                if (q.probes[j] == cell.indices[k])
                    expected = q.weights[j];
            EXPECT_NEAR(expected, answer.weights[k], 1e-4f) << "probe " << cell.indices[k];
        }
        EXPECT_NEAR(1.0f, sum, 1e-4f);
        for (int i = 0; i < 27; ++i)
        {
            // Blended from scipy's weights and not from the answer's, so the coefficients are
            // checked independently of the weights returned.
            float expected = 0.0f;
            for (int j = 0; j < 4; ++j)
                expected += q.weights[j] * sh[size_t(q.probes[j])].sh[i];
            EXPECT_NEAR(expected, answer.coefficients[i], 1e-4f);
        }
    }
}

TEST_F(LightProbesTest, AProbesOwnPositionGivesItsCoefficients)
{
    const std::vector<LightProbeCoefficients>& sh = m_Probes->GetCoefficients();
    for (size_t i = 0; i < m_Set.positions.size(); ++i)
    {
        // Several cells share a probe as a corner, and the walk may stop in one or another. In
        // each the probe's weight is 1 and the rest 0, so the test compares coefficients and
        // leaves the cell open.
        const Answer answer = Interpolate(m_Set.positions[i]);
        for (int j = 0; j < 27; ++j)
            EXPECT_NEAR(sh[i].sh[j], answer.coefficients[j], 1e-3f) << "probe " << i;
    }
}

TEST_F(LightProbesTest, OutsideTheHullAnOpenCellBlendsItsTriangle)
{
    const int inner = InnerCellCount();
    ASSERT_LT(inner, int(m_Set.cells.size()));
    for (int i = 0; i < 24; ++i)
    {
        // Points all round, well outside the probes (which lie within 5 of the origin on each axis).
        const float a = float(i) * 0.7f, b = float(i) * 1.3f;
        // These points lie on a sphere of radius 12 (i = 0 gives (12, 0, 0)). A probe can be at
        // most 5 * sqrt(3), about 8.66, from the origin, so the whole hull is inside the sphere.
        const Vector3f position(12.0f * std::cos(a) * std::cos(b), 12.0f * std::sin(b),
                                12.0f * std::sin(a) * std::cos(b));
        SCOPED_TRACE(testing::Message() << position.x << ", " << position.y << ", " << position.z);
        const Answer answer = Interpolate(position);
        ASSERT_GE(answer.cell, inner) << "an inner cell for a point outside the hull";
        EXPECT_EQ(0.0f, answer.weights[3]);
        EXPECT_NEAR(1.0f, answer.weights[0] + answer.weights[1] + answer.weights[2], 1e-4f);
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(answer.weights[k], -1e-4f);
        EXPECT_GT(answer.hullParameter, 0.0f);
    }
    // A point on the hull itself (h = 0: a hull corner) counts as outside: its open cell keeps it, with
    // all the weight on that corner.
    const Tetrahedron& open = m_Set.cells[size_t(inner)];
    // The hint starts the walk in the open cell itself; from elsewhere it could end in another
    // cell that shares this corner.
    const Answer corner = Interpolate(m_Set.positions[size_t(open.indices[0])], inner);
    EXPECT_EQ(inner, corner.cell);
    EXPECT_NEAR(1.0f, corner.weights[0], 1e-4f);
    EXPECT_EQ(0.0f, corner.weights[3]);
}

TEST_F(LightProbesTest, TheWalkStartsFromTheHintElseTheRenderersCellAndTellsTheRenderer)
{
    const ProbeQuery& q = m_Set.queries[0];
    // The reference: the cell found with neither a hint nor a renderer's cell. The other starts
    // below have to end in the same one.
    const int found = Interpolate(q.position).cell;
    // A hint of -1 takes the renderer's cell (out of range here: the walk starts at 0) and leaves it the
    // cell found.
    int remembered = 100000;
    EXPECT_EQ(found, Interpolate(q.position, -1, &remembered).cell);
    EXPECT_EQ(found, remembered);
    // Starting at the answer, a walk of a single step.
    remembered = found;
    EXPECT_EQ(found, Interpolate(q.position, -1, &remembered).cell);
    EXPECT_EQ(found, Interpolate(q.position, found).cell);
}

TEST_F(LightProbesTest, CoefficientsOfAnotherCountAreRefusedWithAnError)
{
    // A copy, since the object's own coefficients are what the refused call might have changed.
    const std::vector<LightProbeCoefficients> before = m_Probes->GetCoefficients();
    // 809 floats hold 29 whole sets of 27, the count named in the message, with 26 left over.
    std::vector<float> data(size_t(27 * 30 - 1), 0.5f);
    LogListenerCapture log;
    m_Probes->SetBakedCoefficients(data.data(), int(data.size()));
    EXPECT_TRUE(
        log.Contains("Number of coefficient sets (29) has to be equal to current light probe count (30)."));
    EXPECT_EQ(before[3].sh[5], m_Probes->GetCoefficients()[3].sh[5]);

    data.push_back(0.5f);
    m_Probes->SetBakedCoefficients(data.data(), int(data.size()));
    EXPECT_EQ(0.5f, m_Probes->GetCoefficients()[3].sh[5]);
    // With every coefficient at 0.5 the blend is 0.5 whatever the weights, because they add up to
    // 1. Coefficient 26 is the last one.
    EXPECT_NEAR(0.5f, Interpolate(m_Set.queries[0].position).coefficients[26], 1e-5f);
}

TEST_F(LightProbesTest, DataThatDoesNotHoldTogetherLogsItsNameAndLightsNothing)
{
    m_Probes->SetName("Broken Probes");
    std::vector<Tetrahedron> cells = m_Set.cells;
    // Each case breaks one rule and keeps the others. Valid probe indices run from 0 to 29 and
    // valid cell indices to cells.size() - 1, so 30 and cells.size() are the first values out of
    // range.
    const struct
    {
        const char* what;
        std::vector<Tetrahedron> cells;
        size_t coefficients;
        size_t rays;
    } cases[] = {
        {"neighbour past the cells", cells, 30, 30},
        {"corner past the probes", cells, 30, 30},
        {"one coefficient set short", m_Set.cells, 29, 30},
        {"one hull ray short", m_Set.cells, 30, 29},
    };
    const_cast<std::vector<Tetrahedron>&>(cases[0].cells)[3].neighbors[2] = int(cells.size());
    const_cast<std::vector<Tetrahedron>&>(cases[1].cells)[5].indices[1] = 30;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogListenerCapture log;
        std::vector<Vector3f> rays(m_Set.rays.begin(), m_Set.rays.begin() + long(c.rays));
        m_Probes->SetData(m_Set.positions, NumberedCoefficients(c.coefficients), c.cells, rays);
        EXPECT_FALSE(m_Probes->IsUsable());
        EXPECT_TRUE(log.Contains("Light probes 'Broken Probes' cannot be used"));
        // The hint names an existing cell, so the -1 below shows that unusable data overrides the
        // hint and does not just pass it back.
        const Answer answer = Interpolate(m_Set.queries[0].position, 0);
        EXPECT_EQ(-1, answer.cell);
        for (float value : answer.coefficients)
            EXPECT_EQ(0.0f, value);
        // Kept as given.
        EXPECT_EQ(c.cells.size(), m_Probes->GetTetrahedra().size());
        EXPECT_EQ(c.coefficients, m_Probes->GetCoefficients().size());
    }
}

TEST_F(LightProbesTest, StoredFormRoundTripsInBothByteOrdersAndByItsTree)
{
    TypeTree tree;
    GenerateTypeTree(*m_Probes, tree);
    const std::vector<std::string> rows = FlattenTree(tree);
    auto has = [&rows](const std::string& row)
    { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has(Row(1, "bakedPositions", "vector", -1, 0x1)));
    // 108 bytes are 27 floats, sh[0] to sh[26].
    EXPECT_TRUE(has(Row(3, "data", "LightmapData", 108, 0x0)));
    EXPECT_TRUE(has(Row(4, "sh[26]", "float", 4, 0x0)));
    // 80 bytes: four indices (16), four neighbours (16) and a matrix of 3 by 4 floats (48), whose
    // last element is e23.
    EXPECT_TRUE(has(Row(3, "data", "Tetrahedron", 80, 0x1)));
    EXPECT_TRUE(has(Row(4, "neighbors[3]", "int", 4, 0x1)));
    EXPECT_TRUE(has(Row(5, "e23", "float", 4, 0x1)));
    EXPECT_TRUE(has(Row(1, "hullRays", "vector", -1, 0x1)));

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(*m_Probes, &data);
    ScopedObject swapped(Object::Produce(ClassID(LightProbes)));
    ReadSwappedObject(*swapped, WriteSwappedObject(*m_Probes));
    ScopedObject safe(Object::Produce(ClassID(LightProbes)));
    SafeReadObject(*safe, tree, data, 0);
    for (Object* copy : {swapped.get(), safe.get()})
    {
        dynamic_array<UInt8> again(kMemDynamicArray);
        WriteObjectToVector(*copy, &again);
        // Writing the copy again in native order compares all stored fields at once, including
        // those without a check of their own.
        EXPECT_EQ(StreamBytes(data), StreamBytes(again));
        LightProbes& read = static_cast<LightProbes&>(*copy);
        read.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(read.IsUsable());
        // Equal bytes only show that the copy matches the object written; these two compare it
        // with the script's data as well.
        EXPECT_EQ(m_Set.cells[7].neighbors[2], read.GetTetrahedra()[7].neighbors[2]);
        EXPECT_EQ(m_Set.cells[7].matrix.Get(1, 2), read.GetTetrahedra()[7].matrix.Get(1, 2));
    }
}
} // namespace
