#pragma once
// The GUI's clip mask: every GUI shader multiplies its alpha by a 16 x 16 clip texture (opaque inside a
// one-texel transparent frame) read through "_GUIClipTextureMatrix". Setting a clip rect points that
// matrix so the opaque interior covers exactly the rect on screen.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

// Screen (x, y) -> clip-texture (u, v, 1, 1): the rect maps onto [1/16, 15/16]. An empty rect maps every
// point onto the transparent frame (u or v 0), so nothing is drawn, without infinite constants.
Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect);

// Remembers the rect and stores its matrix as the device's "_GUIClipTextureMatrix".
void SetGUIClipRect(const Rectf& rect);
// The rect last set, (0, 0, 1, 1) at first.
const Rectf& GetGUIClipRect();
