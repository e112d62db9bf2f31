/*
 * Lays out a control's image and text in three steps: shrink the image to the room it has, place
 * the block of both by alignment, then split the block into the two rects. The later steps use the
 * image size left by the first, so their order matters.
 */
#include "Runtime/IMGUI/GUIContentRects.h"
#include "Runtime/IMGUI/GUIGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
void ScaleImage(Vector2f& image, float factor)
{
    image = Vector2f(RoundToPixel(factor * image.x), RoundToPixel(factor * image.y));
}
} // namespace

GUIContentRects CalcContentRects(const Rectf& contentRect, Vector2f image, const Vector2f& text,
                                 int imagePosition, int alignment, const Vector2f& contentOffset)
{
    GUIContentRects rects;
    Vector2f& total = rects.totalSize;
    switch (imagePosition)
    {
    case kImageLeft:
        // In a 100 x 20 rect with text 80 wide, a 40 x 40 image gets the factor min(20 / 40, 20 /
        // 40) = 0.5 and becomes 20 x 20. Text wider than the rect gives a negative factor, which
        // the clamp turns into 0.
        if (image.x > 0)
            ScaleImage(image, std::clamp(std::min(contentRect.height / image.y,
                                                  (contentRect.width - text.x) / image.x),
                                         0.0f, 1.0f));
        total = Vector2f(image.x + text.x, std::max(text.y, image.y));
        break;
    case kImageAbove:
        if (image.x > 0)
            ScaleImage(image, std::clamp(std::min(contentRect.width / image.x,
                                                  (contentRect.height - text.y) / image.y),
                                         0.0f, 1.0f));
        total = Vector2f(std::max(text.x, image.x), image.y + text.y);
        break;
    case kImageOnly:
        if (image.x > 0)
            ScaleImage(image,
                       std::min(std::min(contentRect.height / image.y, contentRect.width / image.x), 1.0f));
        total = image;
        break;
    default:
        total = text;
        break;
    }

    // Cells count row by row: 5 gives column 2 and row 1, so ax 1 and ay 0.5, right and middle.
    // Values out of range take the nearest cell.
    const int cell = std::clamp(alignment, 0, 8);
    const float ax = float(cell % 3) * 0.5f, ay = float(cell / 3) * 0.5f;
    // With x and offset 0, a free width of 61 centred gives 30.5, which rounds up to 31.
    const float px = std::floor((contentRect.width - total.x) * ax + contentRect.x + contentOffset.x + 0.5f);
    const float py = std::floor((contentRect.height - total.y) * ay + contentRect.y + contentOffset.y + 0.5f);

    // Tests the scaled width, so an image shrunk to nothing gets no rect and the text no gap.
    const bool hasImage = image.x > 0 && imagePosition != kTextOnly;
    const bool hasText = text.x > 0 && imagePosition != kImageOnly;
    switch (imagePosition)
    {
    case kImageLeft:
        if (hasImage)
            rects.imageRect = Rectf(px, py + (total.y - image.y) * 0.5f, image.x, image.y);
        if (hasText) // the image and the text keep a pixel apart
            rects.textRect =
                Rectf(hasImage ? px + image.x + 1 : px, py + (total.y - text.y) * 0.5f, text.x, text.y);
        break;
    case kImageAbove:
        if (hasImage)
            rects.imageRect = Rectf(RoundToPixel(px + (total.x - image.x) * 0.5f), py, image.x, image.y);
        if (hasText)
            rects.textRect =
                Rectf(RoundToPixel(px + (total.x - text.x) * 0.5f), py + image.y, text.x, text.y);
        break;
    case kImageOnly:
        if (hasImage)
            rects.imageRect = Rectf(RoundToPixel(px + (total.x - image.x) * 0.5f), py, image.x, image.y);
        break;
    default:
        if (hasText)
            rects.textRect = Rectf(px, py, text.x, text.y);
        break;
    }
    return rects;
}
