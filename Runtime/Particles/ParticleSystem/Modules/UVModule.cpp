/*
 * Turns a particle's normalized age into a position on a texture sheet, running over the whole
 * sheet or within one row. CheckConsistency brings stored fields into the ranges Update relies on,
 * such as tile counts of at least 1 to divide by.
 */
#include "Runtime/Particles/ParticleSystem/Modules/UVModule.h"

#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"

#include <algorithm>
#include <cmath>

UVModule::UVModule()
    : ParticleSystemModule(false), tilesX(1), tilesY(1), animationType(kWholeSheet), rowIndex(0), cycles(1.0f),
      randomRow(true)
{
}

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, 0, 1);
    tilesX = std::max(tilesX, 1);
    tilesY = std::max(tilesY, 1);
    // A NaN or huge stored cycles count reads as one run.
    cycles = std::isfinite(cycles) ? std::max(std::trunc(cycles), 1.0f) : 1.0f;
    // Clamped after tilesY, which sets the upper limit: with 4 rows a stored 9 becomes 3.
    rowIndex = std::clamp(rowIndex, 0, tilesY - 1);
    frameOverTime.scalar = std::clamp(frameOverTime.scalar, 0.0f, 1.0f);
    frameOverTime.isOptimized = frameOverTime.BuildPolynomials(frameOverTime.scalar);
}

void UVModule::Update(const ParticleBuffer& particles, float* sheetPositions, size_t from, size_t to) const
{
    // The height of one row as a share of the sheet.
    const float rowShare = (1.0f / (float(tilesX) * float(tilesY))) * float(tilesX);
    const float fixedRowStart = rowShare * std::floor(float(tilesY) * (float(rowIndex) * rowShare));
    for (size_t i = from; i < to; ++i)
    {
        const float t = NormalizedAge(particles, i);
        const float r = ParticleRandomFloat(particles.randomSeed[i], kParticleSaltUVFrame);
        const float v = cycles * frameOverTime.Evaluate(t, r);
        // Keeping the fraction starts each run over: 2.25 gives 0.25, and exactly 1 gives 0.
        const float p = v - std::floor(v);
        if (animationType == kWholeSheet)
        {
            sheetPositions[i] = p;
            continue;
        }
        float start = fixedRowStart;
        if (randomRow)
            start = std::floor(ParticleRandomFloat(particles.randomSeed[i], kParticleSaltUVRow) * float(tilesY)) *
                    rowShare;
        // Blends from the row's start to its end: with 4 rows, row 2 and p = 0.5 give 0.625.
        sheetPositions[i] = start * (1.0f - p) + (start + rowShare) * p;
    }
}
