// Image filter lists: kept in the order of the filters' components, equal positions in the order of
// adding, the after-opaque ones apart, and removal by component and callback.
#include "Runtime/Camera/Drawing/ImageFilters.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
void FilterA(Object*, RenderTexture*, RenderTexture*) {}
void FilterB(Object*, RenderTexture*, RenderTexture*) {}

std::vector<Object*> Components(const ImageFilters::Filters& filters)
{
    std::vector<Object*> components;
    for (const ImageFilter& filter : filters)
        components.push_back(filter.component);
    return components;
}
} // namespace

TEST(ImageFiltersTest, FiltersRunInComponentOrder)
{
    InitializeObjectModelForTests();
    ScopedGameObjects objects;
    GameObject& gameObject = objects.Make("Camera").GetGameObject();
    // Three components after the transform: positions 1, 2 and 3.
    Object* first = AddComponent(gameObject, ClassID(Skybox));
    Object* second = AddComponent(gameObject, ClassID(Skybox));
    Object* third = AddComponent(gameObject, ClassID(Skybox));

    ImageFilters filters;
    filters.AddImageFilter({third, &FilterA, 0, 0});
    filters.AddImageFilter({first, &FilterA, 0, 0});
    filters.AddImageFilter({third, &FilterB, 0, 0});
    filters.AddImageFilter({second, &FilterA, 0, 1});
    filters.AddImageFilter({second, &FilterB, 0, 0});
    EXPECT_EQ(Components(filters.GetFinalFilters()), (std::vector<Object*>{first, second, third, third}));
    EXPECT_EQ(filters.GetFinalFilters()[2].callback, &FilterA); // equal positions: order of adding
    EXPECT_EQ(Components(filters.GetAfterOpaqueFilters()), (std::vector<Object*>{second}));

    filters.AddImageFilter({third, &FilterA, 0, 0});
    filters.RemoveImageFilter(third, &FilterA);
    EXPECT_EQ(Components(filters.GetFinalFilters()), (std::vector<Object*>{first, second, third}));
    EXPECT_EQ(filters.GetFinalFilters()[2].callback, &FilterB);
    filters.RemoveImageFilter(second, &FilterA);
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
}
