#pragma once
// Pixel fill rates of known graphics cards, by PCI vendor and device ID.

#include "Runtime/Utilities/BaseTypes.h"

// Megapixels per second of the card, or -1 when the card is unknown or its rate is not known.
// Used for SystemInfo.graphicsPixelFillrate and to choose the screen-space shadow blur (the rotated
// blur from 4000 up, or when the rate is unknown).
SInt32 GetGraphicsCardFillrate(UInt32 vendorID, UInt32 deviceID);
