#pragma once
// Where a control's image and text go inside its padded rect: the image scaled down (never up) to fit
// beside or above the text, the whole block placed by the style's alignment on whole pixels.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

enum GUIImagePosition
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3
};

struct GUIContentRects
{
    Rectf imageRect = Rectf(0, 0, 0, 0); // empty when there is no image to draw
    Rectf textRect = Rectf(0, 0, 0, 0);  // empty when there is no text to draw
    Vector2f totalSize = Vector2f(0, 0);
};

GUIContentRects CalcContentRects(const Rectf& contentRect, Vector2f imageSize, const Vector2f& textSize,
                                 int imagePosition, int alignment, const Vector2f& contentOffset);
