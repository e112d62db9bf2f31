// SendMessageAny over 1,000 game objects of 10 components each (a Transform and nine others), as a
// level-wide message reaches them: once with every other component handling the message, once with
// only one of the nine handling it (the rest are skipped by the class bit test without being touched).

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kReceiverCount = 1000;
const int kOtherComponentsPerObject = 9;

enum
{
    CLASS_BenchmarkReceiver = 10, // IDs the player leaves free
    CLASS_BenchmarkBystander = 14
};

int s_Received = 0;
} // namespace

// Handles "OnLayersChanged" by counting it.
class BenchmarkReceiver : public Component
{
    REGISTER_DERIVED_CLASS(BenchmarkReceiver, Component)
public:
    BenchmarkReceiver(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(
            ClassID(BenchmarkReceiver), kOnLayersChanged, [](void*, int, MessageData&) { ++s_Received; }, 0);
    }
};

// Handles nothing.
class BenchmarkBystander : public Component
{
    REGISTER_DERIVED_CLASS(BenchmarkBystander, Component)
public:
    BenchmarkBystander(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
};

IMPLEMENT_CLASS_WITH_CALLBACKS(BenchmarkReceiver, &BenchmarkReceiver::InitializeClass, nullptr, nullptr)
IMPLEMENT_CLASS(BenchmarkBystander)

namespace
{
void RecordBenchmarkClasses()
{
    RegisterClass_BenchmarkReceiver();
    RegisterClass_BenchmarkBystander();
}
RECORD_TEST_CLASSES(RecordBenchmarkClasses);

struct MessageScene
{
    std::vector<GameObject*> gameObjects;

    explicit MessageScene(int receiversPerObject)
    {
        for (int i = 0; i < kReceiverCount; ++i)
        {
            GameObject& gameObject = CreateGameObject("receiver", {"Transform"});
            for (int c = 0; c < kOtherComponentsPerObject; ++c)
            {
                const int classID =
                    c < receiversPerObject ? ClassID(BenchmarkReceiver) : ClassID(BenchmarkBystander);
                ProduceAndAddComponent(gameObject, classID);
            }
            gameObjects.push_back(&gameObject);
        }
    }
};

// Built once per variant and kept to the end of the process: the object model outlives the benchmarks.
MessageScene* GetScene(int receiversPerObject)
{
    InitializeObjectModelForTests();
    static MessageScene* s_Scenes[kOtherComponentsPerObject + 1] = {};
    if (s_Scenes[receiversPerObject] == nullptr)
        s_Scenes[receiversPerObject] = new MessageScene(receiversPerObject);
    return s_Scenes[receiversPerObject];
}

// Argument: how many of the nine other components handle the message.
void BM_SendMessageAnyToGameObjects(benchmark::State& state)
{
    const int receivers = int(state.range(0));
    MessageScene* scene = GetScene(receivers);
    s_Received = 0;
    MessageData none;
    for (auto _ : state)
    {
        for (GameObject* gameObject : scene->gameObjects)
            gameObject->SendMessageAny(kOnLayersChanged, none);
        benchmark::ClobberMemory();
    }
    if (s_Received != int(state.iterations()) * kReceiverCount * receivers)
        state.SkipWithError("a receiver missed the message");
    state.SetItemsProcessed(state.iterations() * kReceiverCount);
}
BENCHMARK(BM_SendMessageAnyToGameObjects)->Arg(9)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
