// The vector and the scalar form agree to the bit: a million random boxes against random views (with
// extra planes, so that planes are left over after the groups of four) give the same plane test, depth
// range, depth-test rectangle and portal-walk rectangle in both forms, and a million random portal quads
// the same rectangle and depth.

#include "Platform/OcclusionKit/OcclusionScreenProjection.h"
#include "Platform/OcclusionKit/OcclusionVectorForm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
// The sanitizer build runs a twentieth of the views: it looks for memory faults, which the first views
// already reach, and a million shapes there take seconds.
#if defined(ENGINE_SANITIZE)
const int kViews = 50;
#else
const int kViews = 1000;
#endif
const int kShapesPerView = 1000;

struct Answers
{
    bool inside;
    float nearest, farthest;
    ScreenRect rect;
    int rectKind;
    ScreenRect walkRect;
    int walkKind;
};

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

Answers Answer(const OcclusionView& view, const float minimum[3], const float maximum[3])
{
    Answers answers;
    answers.inside = TestBoxAgainstPlanes(&view, minimum, maximum);
    answers.nearest = GetBoxNearestDepth(&view, minimum, maximum);
    answers.farthest = GetBoxFarthestDepth(&view, minimum, maximum);
    answers.rectKind = ProjectBoxToDepthTestRect(&view, &answers.rect, minimum, maximum);
    answers.walkRect = {0, 0, 0, 0};
    answers.walkKind = ProjectBoxToScreenRect(&view, &answers.walkRect, minimum, maximum);
    return answers;
}

// A view of random matrix elements, with 0 to 3 random extra planes and either depth convention.
OcclusionView RandomView(std::mt19937& random, int viewIndex)
{
    std::uniform_real_distribution<float> element(-2.0f, 2.0f);
    OcclusionCamera camera;
    InitOcclusionCamera(&camera);
    float matrix[16];
    for (float& value : matrix)
        value = element(random);
    float planes[3][4];
    for (auto& plane : planes)
        for (float& value : plane)
            value = element(random);
    const float position[3] = {0, 0, 0};
    SetOcclusionCamera(&camera, matrix, position, viewIndex % 2, 0);
    SetOcclusionCameraPlanes(&camera, planes, viewIndex % 4);
    OcclusionView view;
    BuildOcclusionView(&view, &camera);
    return view;
}

TEST(OcclusionVectorForm, BothFormsAgreeOnRandomBoxes)
{
    ASSERT_TRUE(HasSSE2()); // every x86-64 processor has it
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f), size(0.0f, 20.0f);
    int inside = 0, behind = 0;
    for (int viewIndex = 0; viewIndex < kViews; ++viewIndex)
    {
        const OcclusionView view = RandomView(random, viewIndex);
        for (int box = 0; box < kShapesPerView; ++box)
        {
            float minimum[3], maximum[3];
            for (int axis = 0; axis < 3; ++axis)
            {
                minimum[axis] = coordinate(random);
                maximum[axis] = minimum[axis] + size(random);
            }
            ForceOcclusionScalarForm(true);
            const Answers scalar = Answer(view, minimum, maximum);
            ForceOcclusionScalarForm(false);
            const Answers vector = Answer(view, minimum, maximum);
            ASSERT_TRUE(scalar.inside == vector.inside && Bits(scalar.nearest) == Bits(vector.nearest) &&
                        Bits(scalar.farthest) == Bits(vector.farthest) && scalar.rectKind == vector.rectKind &&
                        std::memcmp(&scalar.rect, &vector.rect, sizeof(ScreenRect)) == 0 &&
                        scalar.walkKind == vector.walkKind &&
                        std::memcmp(&scalar.walkRect, &vector.walkRect, sizeof(ScreenRect)) == 0)
                << "view " << viewIndex << " box " << box;
            inside += scalar.inside;
            behind += scalar.rectKind == 2;
        }
    }
    // Both outcomes of each test were met.
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, kViews * kShapesPerView);
    EXPECT_GT(behind, 0);
}

TEST(OcclusionVectorForm, BothFormsAgreeOnRandomPortalQuads)
{
    std::mt19937 random(2027);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f), size(0.5f, 40.0f);
    int onScreen = 0;
    for (int viewIndex = 0; viewIndex < kViews; ++viewIndex)
    {
        const OcclusionView view = RandomView(random, viewIndex);
        for (int quad = 0; quad < kShapesPerView; ++quad)
        {
            float frameMinimum[3], frameMaximum[3];
            for (int axis = 0; axis < 3; ++axis)
            {
                frameMinimum[axis] = coordinate(random);
                frameMaximum[axis] = frameMinimum[axis] + size(random);
            }
            const uint32_t record[4] = {uint32_t(random() % 3) << 30, uint32_t(random()), uint32_t(random()), uint32_t(random())};
            ScreenRect rects[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
            float depths[2] = {0, 0};
            int kinds[2];
            for (int form = 0; form < 2; ++form)
            {
                ForceOcclusionScalarForm(form == 0);
                kinds[form] = ProjectPortalToScreenRect(&view, &rects[form], &depths[form], record, frameMinimum, frameMaximum);
            }
            ForceOcclusionScalarForm(false);
            ASSERT_TRUE(kinds[0] == kinds[1] && Bits(depths[0]) == Bits(depths[1]) &&
                        std::memcmp(&rects[0], &rects[1], sizeof(ScreenRect)) == 0)
                << "view " << viewIndex << " quad " << quad;
            onScreen += kinds[0];
        }
    }
    EXPECT_GT(onScreen, 0);
    EXPECT_LT(onScreen, kViews * kShapesPerView);
}
} // namespace
