#pragma once
// Snapping of nearly integral values, used where stored transforms are tidied: a component within
// 0.00001 of an integer becomes that integer.

struct Vector3f;

// For x >= 0: values of 2^24 and above are kept, values below 2^-23 become 0, values within 0.00001 of
// an integer (0.99999 above the integer below, in single precision) become that integer.
float SnapToInteger(float x);
// Snaps the magnitude of z, y and x, keeping each sign.
void SnapVectorToIntegers(Vector3f& v);
