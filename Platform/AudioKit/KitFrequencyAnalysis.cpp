// Spectrum analysis of a channel's or group's recent output (getSpectrum).
#include "Platform/AudioKit/KitState.h"

#include <cmath>
#include <complex>

namespace AudioKit
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;

// The position runs from 0 to 1 with both ends included, so the size must be at least 2;
// ComputeSpectrum asks for 128 or more.
double WindowWeight(SpectrumWindow window, size_t i, size_t size)
{
    const double x = double(i) / double(size - 1);
    switch (window)
    {
    case kWindowRect:
        return 1.0;
    case kWindowTriangle:
        return 1.0 - std::fabs(2.0 * x - 1.0);
    case kWindowHamming:
        return 0.54 - 0.46 * std::cos(kTwoPi * x);
    case kWindowHanning:
        return 0.5 - 0.5 * std::cos(kTwoPi * x);
    case kWindowBlackman:
        return 0.42 - 0.5 * std::cos(kTwoPi * x) + 0.08 * std::cos(2 * kTwoPi * x);
    case kWindowBlackmanHarris:
        return 0.35875 - 0.48829 * std::cos(kTwoPi * x) + 0.14128 * std::cos(2 * kTwoPi * x) -
               0.01168 * std::cos(3 * kTwoPi * x);
    }
    return 1.0;
}

// In-place iterative radix-2 transform; the size is a power of two.
void Transform(std::vector<std::complex<double>>& values)
{
    const size_t size = values.size();
    // Puts the values in bit-reversed order. `j` is a counter that carries from the top bit down:
    // for size 8 it goes 4, 2, 6, 1, 5, 3, 7 as `i` goes 1 to 7. Swapping only when i < j
    // exchanges a pair once instead of undoing it.
    for (size_t i = 1, j = 0; i < size; ++i)
    {
        size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    // Each pass joins neighbouring transforms of half the length, so the input must already be in
    // bit-reversed order.
    for (size_t length = 2; length <= size; length <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -kTwoPi / double(length));
        for (size_t start = 0; start < size; start += length)
        {
            std::complex<double> twiddle(1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> even = values[start + k];
                const std::complex<double> odd = values[start + k + length / 2] * twiddle;
                values[start + k] = even + odd;
                values[start + k + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
}
} // namespace

Result ComputeSpectrum(const OutputHistory& history, float* spectrum, int numValues, int channel,
                       SpectrumWindow window)
{
    // The last test on `numValues` admits powers of two only: 64 & 63 is 0, but 100 & 99 is 96.
    // Twice as many samples are taken as values returned, since the upper half of a real signal's
    // transform mirrors the lower.
    if (spectrum == nullptr || numValues < 64 || numValues * 2 > kHistoryFrames ||
        (numValues & (numValues - 1)) || channel < 0 || channel >= kMixChannels || window < kWindowRect ||
        window > kWindowBlackmanHarris)
        return kResultInvalidParam;
    const size_t size = size_t(numValues) * 2;
    std::vector<float> samples(size);
    history.Latest(samples.data(), int(size), channel);
    std::vector<std::complex<double>> values(size);
    double weightSum = 0;
    for (size_t i = 0; i < size; ++i)
    {
        const double weight = WindowWeight(window, i, size);
        weightSum += weight;
        values[i] = samples[i] * weight;
    }
    Transform(values);
    // Dividing by the window's sum makes windows comparable, and the 2 restores the mirrored half:
    // a sine of amplitude 1 centred on a bin of 128 unweighted samples has magnitude 64, and 2 ×
    // 64 / 128 is 1.
    for (int k = 0; k < numValues; ++k)
        spectrum[k] = float(2.0 * std::abs(values[size_t(k)]) / weightSum);
    return kResultOK;
}
} // namespace AudioKit
