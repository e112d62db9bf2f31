#pragma once
// The antialiasing budget of a new back buffer: the sample count is halved until the multisampled
// buffers fit the video memory left for them.

// The sample count to create the back buffer with (0 for none): samples halved while the buffers need
// at least min(video KB - 16384, 262144, video KB / 2) KB. Byte counts are per pixel; the colour and
// third buffers are multisampled, the second is not.
int ClampAntiAliasingToVideoMemory(int width, int height, int colorBytes, int secondBytes, int thirdBytes,
                                   int samples);
