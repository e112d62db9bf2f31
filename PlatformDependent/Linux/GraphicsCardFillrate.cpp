/*
 * Looks up a card's pixel rate in static tables, one per vendor. The vendor list leads to that
 * vendor's card table, which is walked up to its zero entry. There is no state, so calls may come
 * in any order.
 */
#include "PlatformDependent/Linux/GraphicsCardFillrate.h"

namespace
{
struct GraphicsCard
{
    UInt32 deviceID;  // 0 ends a vendor's table
    const char* name; // for reference only
    SInt32 fillrate;  // megapixels per second, -1 when unknown
};

struct GraphicsCardVendor
{
    UInt32 vendorID;
    const GraphicsCard* cards;
};

// The cards whose rates are known here; every other card answers -1 (unknown).
const GraphicsCard kATICards[] = {
    {0x3150, "Mobility Radeon X600 M24", 1600},
    {0x9903, "Radeon HD 7640G", 4000},
    {0, nullptr, 0},
};
const GraphicsCard kNVIDIACards[] = {
    {0x0020, "Riva TNT", 180},
    {0x0040, "GeForce 6800 Ultra", 6400},
    {0x00FF, "GeForce PCX 4300", -1},
    {0, nullptr, 0},
};
const GraphicsCard kIntelCards[] = {
    {0x0102, "SandyBridge GT1", 2000},
    {0xA001, "GMA 3150", 1067},
    {0, nullptr, 0},
};
const GraphicsCard kSiSCards[] = {
    {0x6330, "Mirage", 268},
    {0x6351, "Mirage 3", 600},
    {0, nullptr, 0},
};
const GraphicsCard kVIACards[] = {
    {0x3371, "Chrome9", 502},
    {0, nullptr, 0},
};
const GraphicsCard kVMwareCards[] = {
    {0x0405, "Software", 1000},
    {0, nullptr, 0},
};

const GraphicsCardVendor kVendors[] = {
    {0x1002, kATICards}, {0x10DE, kNVIDIACards}, {0x8086, kIntelCards},
    {0x1039, kSiSCards}, {0x1106, kVIACards},    {0x15AD, kVMwareCards},
};
} // namespace

SInt32 GetGraphicsCardFillrate(UInt32 vendorID, UInt32 deviceID)
{
    for (const GraphicsCardVendor& vendor : kVendors)
    {
        if (vendor.vendorID != vendorID)
            continue;
        // The walk has no length to check, so every table needs its closing zero entry. Device ID
        // 0 therefore never matches and gives -1.
        for (const GraphicsCard* card = vendor.cards; card->deviceID != 0; ++card)
        {
            if (card->deviceID == deviceID)
                return card->fillrate;
        }
    }
    return -1;
}
