#pragma once
// A rectangle a device keeps to answer its getters (the viewport, the scissor): x, y, width, height.

struct DeviceRect
{
    int values[4] = {};

    void Set(int x, int y, int width, int height)
    {
        values[0] = x;
        values[1] = y;
        values[2] = width;
        values[3] = height;
    }
    void CopyTo(int outRect[4]) const
    {
        for (int i = 0; i < 4; ++i)
            outRect[i] = values[i];
    }
};
