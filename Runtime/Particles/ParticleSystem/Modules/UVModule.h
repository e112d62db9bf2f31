#pragma once
// UVModule: texture-sheet animation. For every particle it computes a sheet position in [0, 1) that runs
// over the whole sheet of tilesX × tilesY tiles, or over one row of it, as the particle ages; the
// particle geometry turns the position into a tile.

#include "Runtime/Particles/ParticleSystem/ParticleSystemModule.h"

class UVModule : public ParticleSystemModule
{
public:
    enum AnimationType
    {
        kWholeSheet = 0,
        kSingleRow = 1
    };

    UVModule();

    void CheckConsistency();
    void GetNumTiles(int& x, int& y) const
    {
        x = tilesX;
        y = tilesY;
    }
    void Update(const ParticleBuffer& particles, float* sheetPositions, size_t from, size_t to) const;

    static const char* GetTypeString() { return "UVModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.TransferWithTypeString(tilesX, "tilesX", "int");
        transfer.TransferWithTypeString(tilesY, "tilesY", "int");
        transfer.TransferWithTypeString(animationType, "animationType", "int");
        transfer.TransferWithTypeString(rowIndex, "rowIndex", "int");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
        if (transfer.IsReading())
            CheckConsistency();
    }

    MinMaxCurve frameOverTime; // position over normalized age, before cycles
    int tilesX;
    int tilesY;
    int animationType;
    int rowIndex; // the row of a single-row animation without randomRow
    float cycles; // whole runs over the particle's life
    bool randomRow;
};
