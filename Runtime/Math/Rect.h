#pragma once
// Rectf: x, y, width, height floats (the minimum corner and the size; 16 bytes held in place in
// serialized and managed memory).

struct Rectf
{
    float x, y, width, height;

    // Serialized as "Rectf", version 2.
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }

    Rectf() = default; // left uninitialized, as the other maths types
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    void Set(float inX, float inY, float inWidth, float inHeight)
    {
        x = inX;
        y = inY;
        width = inWidth;
        height = inHeight;
    }
    // Clearing sets all four fields to 0.
    void Reset() { x = y = width = height = 0.0f; }

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }

    // This rectangle becomes its intersection with other; a negative width or height becomes 0.
    void Clamp(const Rectf& other)
    {
        float oldXMax = x + width;
        float oldYMax = y + height;
        x = x > other.x ? x : other.x;
        y = y > other.y ? y : other.y;
        float otherXMax = other.x + other.width;
        float otherYMax = other.y + other.height;
        width = (otherXMax < oldXMax ? otherXMax : oldXMax) - x;
        height = (otherYMax < oldYMax ? otherYMax : oldYMax) - y;
        if (width < 0.0f)
            width = 0.0f;
        if (height < 0.0f)
            height = 0.0f;
    }

    bool operator==(const Rectf& r) const
    {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
    bool operator!=(const Rectf& r) const { return !(*this == r); }
};
