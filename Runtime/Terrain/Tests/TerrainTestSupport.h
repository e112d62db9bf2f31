#pragma once
// Test support of the terrain tests: the object model started as at engine start, and a terrain data
// made the way scripts make one (33 x 33 zero samples), deleted at the end of the scope.

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

class TerrainTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }
    void TearDown() override { m_Objects.reset(); }

    static TerrainData* NewTerrainData(int resolution = 0)
    {
        TerrainData* data = Object::Produce<TerrainData>();
        data->GetHeightmap().SetResolution(resolution);
        return data;
    }

    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
};
