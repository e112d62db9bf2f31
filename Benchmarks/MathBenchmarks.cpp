// Hot maths routines: the 4x4 products, the inverses and the point-array transform.

#include "Runtime/Math/Matrix4x4.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Builds a translate, rotate and scale matrix whose seed changes only the x position and the first
// Euler angle, so seeds 1 and 2 give two different matrices. The scale is fixed at 1.5, 0.5 and 2,
// which makes the determinant 1.5: the inverse benchmarks always get an invertible matrix.
Matrix4x4f MakeTRS(float seed)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(seed, 2.0f, -3.0f), EulerToQuaternion(Vector3f(0.3f * seed, 0.5f, -0.7f)),
             Vector3f(1.5f, 0.5f, 2.0f));
    return m;
}

void BM_MultiplyMatrices4x4(benchmark::State& state)
{
    Matrix4x4f a = MakeTRS(1.0f), b = MakeTRS(2.0f), out;
    for (auto _ : state)
    {
        // The compiler must assume the input may have changed here, so it cannot compute the
        // product once and move it out of the loop.
        benchmark::DoNotOptimize(a);
        MultiplyMatrices4x4(&a, &b, &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MultiplyMatrices4x4);

void BM_MultiplyMatrices4x4SSE(benchmark::State& state)
{
    Matrix4x4f a = MakeTRS(1.0f), b = MakeTRS(2.0f), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        MultiplyMatrices4x4SSE(b, a, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MultiplyMatrices4x4SSE);

void BM_InvertMatrix4x4(benchmark::State& state)
{
    Matrix4x4f m = MakeTRS(1.0f), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m);
        // The return value is consumed as well as the matrix, so neither part of the call's work
        // can be dropped as unused.
        benchmark::DoNotOptimize(InvertMatrix4x4(m, out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_InvertMatrix4x4);

void BM_InvertAffineMatrix4x4(benchmark::State& state)
{
    Matrix4x4f m = MakeTRS(1.0f), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(InvertAffineMatrix4x4(m, out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_InvertAffineMatrix4x4);

void BM_TransformPoints3x4(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // Both arrays get their full size before the loop, which keeps allocation out of the timing.
    std::vector<Vector3f> in(count, Vector3f(1.0f, 2.0f, 3.0f)), out(count);
    Matrix4x4f m = MakeTRS(1.0f);
    for (auto _ : state)
    {
        TransformPoints3x4(m, in.data(), out.data(), count);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts points, not calls: 1024 for each iteration.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TransformPoints3x4)->Arg(1024);

void BM_SetTRS(benchmark::State& state)
{
    Vector3f p(1, 2, 3), s(1.5f, 0.5f, 2.0f);
    // Converted once out here, so the loop times building the matrix from a ready quaternion.
    Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 0.5f, -0.7f));
    Matrix4x4f m;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(p);
        m.SetTRS(p, q, s);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_SetTRS);
} // namespace
