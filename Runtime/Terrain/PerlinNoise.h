#pragma once
// The engine's two-dimensional gradient noise: improved noise at (|x|, |y|, 0), unscaled (roughly
// -0.69 ... 0.79). Detail colour and size variation, trees and scripts share it.

float PerlinNoise(float x, float y);
