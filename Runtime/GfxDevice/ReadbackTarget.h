#pragma once
// The checks every device makes before reading pixels back into an image.

class ImageReference;

// Whether a width x height read may be written into the image at (destX, destY) in a format the device
// reads; when not, says why on the error log.
bool IsValidReadbackTarget(const ImageReference& image, bool formatSupported, int width, int height,
                           int destX, int destY);
