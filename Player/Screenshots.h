#pragma once
// Screenshots asked for by scripts: the request is kept until the end of the frame, the frame is read
// back then (n x n times larger with a super-size factor n of 2 or more) and a writer thread encodes
// the PNG file, so that the game does not wait for compression and the disk.

#include "Runtime/Image/Image.h"

#include <memory>

// Records the request; a later one in the same frame replaces it. A relative name lands in the data
// folder. superSize: below 0 counts as 0, above 16 as 16.
void CaptureScreenshot(const char* fileName, int superSize);
// Once per rendered frame: captures a pending request and hands it to the writer thread.
void UpdateCaptureScreenshot();
// The window's pixels (format RGBA32, bottom row first), superSize times wider and higher for 2 or
// more, each tile a render of the screen cameras of its own; null when the image would be too large,
// a read-back fails or there is no render manager to render the tiles.
std::unique_ptr<Image> CaptureScreenImage(int superSize);
// Waits until the last file is written (shutdown, tests).
void WaitForScreenshotWriter();
