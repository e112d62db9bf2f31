#pragma once
// MaterialPropertyBlock: per-renderer shader property overrides, as two growable arrays: the
// property entries (16 bytes each) and the float values they point into. The shader side fills and
// reads them; the renderer only creates, copies and frees whole blocks.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class MaterialPropertyBlock
{
public:
    // One property override: its name, its shape in floats and where its values start.
    struct Property
    {
        SInt32 nameIndex; // shader property name
        SInt32 rows;
        SInt32 cols;
        SInt32 offset; // index of the first value in the value array
    };
    static_assert(sizeof(Property) == 16, "property entries are 16 bytes");

    MaterialPropertyBlock() : m_Properties(kMemRenderer), m_Buffer(kMemRenderer) {}

    dynamic_array<Property>& GetProperties() { return m_Properties; }
    const dynamic_array<Property>& GetProperties() const { return m_Properties; }
    dynamic_array<float>& GetBuffer() { return m_Buffer; }
    const dynamic_array<float>& GetBuffer() const { return m_Buffer; }

private:
    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Buffer;
};
