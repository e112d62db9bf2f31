// The loading thread interns property names and keywords while the main thread does.

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderNames.h"
#include "Runtime/Shaders/Tests/ShaderNamesTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
const int kThreads = 4;
const int kNamesPerThread = 200;

// Every thread interns the same shared names and names of its own, and reads names back.
void InternNames(int thread, std::vector<int>* sharedIds, std::vector<int>* ownIds,
                 std::vector<int>* keywords)
{
    for (int i = 0; i < kNamesPerThread; ++i)
    {
        FastPropertyName shared = MakeFastPropertyName(("_Shared" + std::to_string(i)).c_str());
        sharedIds->push_back(shared.index);
        std::string own = "_Own" + std::to_string(thread) + "_" + std::to_string(i);
        FastPropertyName mine = MakeFastPropertyName(own.c_str());
        ownIds->push_back(mine.index);
        if (own != mine.GetName())
            ownIds->push_back(-1);
        if (i % 20 == 0)
            keywords->push_back(GetShaderKeywordIndex(("KW_" + std::to_string(i)).c_str()));
        MakeFastPropertyName("glstate_light0_position");
    }
}
} // namespace

TEST(ShaderNamesConcurrency, ThreadsAgreeOnIdsAndNeverShareOne)
{
    StartShaderNameTablesOver(); // the ids counted below follow the start-up names
    std::vector<std::vector<int>> shared(kThreads), own(kThreads), keywords(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(InternNames, t, &shared[t], &own[t], &keywords[t]);
    for (std::thread& thread : threads)
        thread.join();

    std::set<int> allIds;
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(shared[0], shared[t]);
        EXPECT_EQ(keywords[0], keywords[t]);
        for (int id : own[t])
        {
            EXPECT_NE(-1, id);
            EXPECT_TRUE(allIds.insert(id).second) << "id given twice: " << id;
        }
    }
    for (int id : shared[0])
        EXPECT_TRUE(allIds.insert(id).second) << "id given twice: " << id;
    // Every ordinary id from the first start-up name to the last one given is in use.
    EXPECT_EQ(size_t(kThreads * kNamesPerThread + kNamesPerThread), allIds.size());
    EXPECT_EQ(kPropFogPatchCB.index + 1, *allIds.begin());
}
