// Reading the serialized fields of 1,000 script instances of twenty mixed fields, by the streamed and
// the safe reader, against the same bytes read into a native class of identical layout: the cost of
// walking the script class through the runtime's reflection on every read.

#include "Runtime/Mono/ManagedDomain.h"
#include "Runtime/Mono/ScriptInstanceTransfer.h"
#include "Runtime/Mono/Tests/ScriptFieldsUnderTest.h"
#include "Runtime/Mono/Tests/ScriptRuntimeStart.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Times two readers, each over script instances and over native twins, with one stored image as
// the source for all of them. The data is built on first use and shared by the four benchmarks.
// The image is written from the first script instance, and the native twin must reproduce its
// bytes and tree before anything is measured. Two templates hold the timed loops, so both kinds of
// object go through the same code.
const int kBehaviourCount = 1000;

// The native twin of TestGame.BenchmarkFields: the same nodes in the same order.
struct NativeBenchmarkFields
{
    // These starting values are part of the check: the twin's bytes are compared with those of a
    // freshly constructed script instance, so a default changed on one side only makes every
    // benchmark skip.
    SInt32 a0 = 1;
    float a1 = 2;
    UInt8 a2 = 1;
    SInt32 a3 = 3;
    Vector3f a4 = Vector3f(1, 2, 3);
    float a5 = 4;
    UInt8 a6 = 5;
    SInt32 a7 = 6;
    ColorRGBAf a8 = ColorRGBAf(0, 0, 0, 0);
    std::string a9 = "benchmark";
    float a10 = 7;
    SInt32 a11 = 70000;
    ColorRGBA32 a12 = ColorRGBA32(0, 0, 0, 0);
    SInt32 a13 = 8;
    Quaternionf a14 = Quaternionf(0, 0, 0, 0);
    double a15 = 9;
    BitField a16 = {0};
    float a17 = 10;
    SInt32 a18 = 11;
    Vector2f a19 = Vector2f(12, 13);

    // Must agree with what the script side writes, since the trees are compared as well as the
    // bytes.
    static const char* GetTypeString() { return "ScriptFields"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        const int flags = kScriptFieldMetaFlag;
        transfer.TransferWithTypeString(a0, "a0", "int", flags);
        transfer.Transfer(a1, "a1", flags);
        // a2 takes the flag for script bools, while a6, also stored as UInt8, takes the ordinary
        // one.
        transfer.TransferWithTypeString(a2, "a2", "UInt8", kScriptBoolFieldMetaFlag);
        // The padding belongs to the layout. Without it a3 would begin 4 + 4 + 1 = 9 bytes after
        // the start of a0, and the streamed reader, which goes by order alone, would need every
        // later field shifted too.
        transfer.Align();
        transfer.TransferWithTypeString(a3, "a3", "int", flags);
        transfer.Transfer(a4, "a4", flags);
        transfer.Transfer(a5, "a5", flags);
        transfer.TransferWithTypeString(a6, "a6", "UInt8", flags);
        transfer.Align();
        transfer.TransferWithTypeString(a7, "a7", "int", flags);
        transfer.Transfer(a8, "a8", flags);
        transfer.Transfer(a9, "a9", flags);
        transfer.Transfer(a10, "a10", flags);
        transfer.TransferWithTypeString(a11, "a11", "int", flags);
        transfer.Transfer(a12, "a12", flags);
        transfer.TransferWithTypeString(a13, "a13", "int", flags);
        transfer.Transfer(a14, "a14", flags);
        transfer.Transfer(a15, "a15", flags);
        transfer.Transfer(a16, "a16", flags);
        transfer.Transfer(a17, "a17", flags);
        transfer.TransferWithTypeString(a18, "a18", "int", flags);
        transfer.Transfer(a19, "a19", flags);
    }
};

// The behaviours' instances, and the stored bytes and tree of one of them; null when the runtime is
// missing.
struct ScriptFieldBenchmarkData
{
    // Holds raw object pointers, which stay valid only because each instance is pinned when it is
    // made.
    std::vector<ScriptFieldsUnderTest> scripts;
    std::vector<NativeBenchmarkFields> natives;
    StoredData stored;
};

// The static's initialiser runs once per process. A failure is remembered as null, so each
// benchmark that asks is skipped with the error, and a success is kept until the process ends.
ScriptFieldBenchmarkData* GetBenchmarkData(benchmark::State& state)
{
    static ScriptFieldBenchmarkData* s_Data = []() -> ScriptFieldBenchmarkData*
    {
        if (!StartScriptRuntime(SCRIPT_BENCHMARK_DATA_FOLDER))
            return nullptr;
        MonoClass* klass =
            mono_class_from_name(GetManagedAssemblyImage(kTestGameAssembly), "TestGame", "BenchmarkFields");
        if (klass == nullptr)
            return nullptr;
        ScriptFieldBenchmarkData* data = new ScriptFieldBenchmarkData;
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            MonoObject* instance = mono_object_new(mono_domain_get(), klass);
            // Allocation alone leaves the fields zeroed; this runs the constructor, which gives
            // them their starting values.
            mono_runtime_object_init(instance);
            // Held for the process: the collector must not move or free the instances.
            mono_gchandle_new(instance, 1);
            data->scripts.push_back({instance, klass});
        }
        data->natives.resize(kBehaviourCount);
        data->stored = WriteStoredData(data->scripts[0]);
        // The twin must lay out the very same bytes and nodes, or the comparison means nothing.
        const StoredData native = WriteStoredData(data->natives[0]);
        // Sizes are compared first because std::equal takes its length from the native bytes alone
        // and would read past a shorter stored array.
        if (native.bytes.size() != data->stored.bytes.size() ||
            !std::equal(native.bytes.begin(), native.bytes.end(), data->stored.bytes.begin()) ||
            native.tree != data->stored.tree)
            return nullptr;
        return data;
    }();
    if (s_Data == nullptr)
        state.SkipWithError("the script runtime or the benchmark script is missing, or its twin differs");
    return s_Data;
}

// The streamed reader gets only the bytes, not the tree, so Fields must transfer exactly the
// stored layout.
template <class Fields> void StreamedReadAll(benchmark::State& state, std::vector<Fields>& all, const StoredData& stored)
{
    for (auto _ : state)
    {
        for (Fields& fields : all)
        {
            // A new cacher and reader for each object start every read at byte 0; their setup cost
            // is timed for both kinds alike.
            MemoryCacherVectorRead cacher(stored.bytes);
            StreamedBinaryRead<false> reader;
            reader.Init(0).InitRead(cacher, 0, UInt32(stored.bytes.size()));
            fields.Transfer(reader);
        }
    }
    // One item is one object, so 50 iterations over 1000 objects count as 50000.
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
}

// Passes the stored tree along with the bytes, unlike the streamed loop, so the reader can work
// from the described nodes.
template <class Fields> void SafeReadAll(benchmark::State& state, std::vector<Fields>& all, const StoredData& stored)
{
    for (auto _ : state)
        for (Fields& fields : all)
            SafeReadStoredData(stored.tree, stored.bytes, fields);
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
}

void BM_ScriptFieldsStreamedRead(benchmark::State& state)
{
    // The data is fetched before the timed loop starts, so whichever benchmark runs first builds
    // it without the cost showing in its result.
    if (ScriptFieldBenchmarkData* data = GetBenchmarkData(state))
        StreamedReadAll(state, data->scripts, data->stored);
}
void BM_NativeFieldsStreamedRead(benchmark::State& state)
{
    if (ScriptFieldBenchmarkData* data = GetBenchmarkData(state))
        StreamedReadAll(state, data->natives, data->stored);
}
void BM_ScriptFieldsSafeRead(benchmark::State& state)
{
    if (ScriptFieldBenchmarkData* data = GetBenchmarkData(state))
        SafeReadAll(state, data->scripts, data->stored);
}
void BM_NativeFieldsSafeRead(benchmark::State& state)
{
    if (ScriptFieldBenchmarkData* data = GetBenchmarkData(state))
        SafeReadAll(state, data->natives, data->stored);
}
BENCHMARK(BM_ScriptFieldsStreamedRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeFieldsStreamedRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptFieldsSafeRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeFieldsSafeRead)->Unit(benchmark::kMicrosecond);
} // namespace
