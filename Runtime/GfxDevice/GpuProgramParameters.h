#pragma once
// GpuProgramParameters: the parameters one GPU program reads (value parameters, textures, compute
// buffers, constant buffers), gathered when the program is built, with a sorted lookup by property
// id and the size of the value buffer the device uploads for one draw.
//
// Value buffer layout, in this order: each value parameter of the top level, then of each constant
// buffer in order (a float or vector: 16 bytes, four floats; a matrix or an array: a signed 32-bit float
// count n followed by n floats); each texture parameter: one prepared texture record (80 bytes); each
// buffer parameter: its 4-byte compute buffer handle.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

class GfxPatchInfo;
class ShaderPropertySheet;

class GpuProgramParameters
{
public:
    // Bytes each added parameter adds to the value buffer.
    enum
    {
        kVectorValueSize = 16,
        kMatrixValueSize = 4 + 16 * 4,
        kTextureValueSize = 80,
        kBufferValueSize = 4
    };

    enum Status
    {
        kStatusNew = 0,
        kStatusChanged = 1, // the lookup must be rebuilt
        kStatusReady = 2
    };

    struct ValueParameter
    {
        FastPropertyName m_Name;
        int m_Index;     // register or uniform location
        int m_ArraySize; // 1 for plain parameters
        UInt8 m_RowCount;
        UInt8 m_ColCount; // a float has 1 row and 1 column, a vector 1 row, a 4x4 matrix 4 and 4
    };
    typedef std::vector<ValueParameter> ValueParameterArray;

    struct NameToValueIndex
    {
        SInt32 nameID;
        SInt16 constantBufferIndex; // -1: top level
        UInt16 parameterIndex;
    };

    struct TextureParameter
    {
        FastPropertyName m_Name;
        int m_Index;
        int m_SamplerIndex;
        int m_Dim; // texture dimension
    };

    struct BufferParameter
    {
        FastPropertyName m_Name;
        int m_Index;
    };

    struct ConstantBuffer
    {
        FastPropertyName m_Name;
        ValueParameterArray m_ValueParams;
        int m_Size;      // bytes, a multiple of 16
        int m_BindIndex; // -1 unless the program names a binding for it
    };

    GpuProgramParameters() = default;

    // A per-object vector ("zelta_Scale") is recorded in the built-in slots instead.
    void AddVectorParam(int index, int dimension, const char* name, int constantBufferIndex);
    // Per-object matrices are recorded in the built-in slots instead.
    void AddMatrixParam(int index, const char* name, int rowCount, int colCount, int constantBufferIndex);
    void AddTextureParam(int index, int samplerIndex, const char* name, int dimension);
    void AddBufferParam(int index, const char* name);
    // Appends a constant buffer (its size rounded up to a multiple of 16) and returns its index, the
    // constantBufferIndex its own parameters are then added with.
    int AddConstantBuffer(const char* name, int size, int bindIndex);

    // Rebuilds the lookup when parameters changed; each list's parameters are sorted by property id.
    void MakeReady();
    // The value parameter read under that property id (from the first matching lookup entry), with the
    // index of its constant buffer (-1 top level); null when the program does not read it.
    const ValueParameter* FindParam(FastPropertyName name, int* outConstantBufferIndex = nullptr);

    // Makes ready, then writes the value buffer (GetValuesSize() bytes) for the given sheet and returns
    // the end of what it wrote. A texture whose property is not found gets the record of the default
    // environment of its dimension. With patches (a display list being recorded, the buffer at
    // patchBase in it), every value taken from outside the sheet is entered as a patch.
    UInt8* PrepareValues(const ShaderPropertySheet* properties, UInt8* buffer, GfxPatchInfo* patches = nullptr,
                         UInt32 patchBase = 0);

    const ValueParameterArray& GetValueParams() const { return m_ValueParams; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const std::vector<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const std::vector<NameToValueIndex>& GetLookup() const { return m_NamedParams; }
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    Status GetStatus() const { return m_Status; }
    bool IsReady() const { return m_Status == kStatusReady; }

private:
    // The list a parameter with that buffer index goes to; null for an index no buffer has.
    ValueParameterArray* GetValueList(int constantBufferIndex);
    int GetConstantBufferNameID(int constantBufferIndex) const;
    void AppendValue(int constantBufferIndex, const ValueParameter& param, int valueSize);

    ValueParameterArray m_ValueParams;
    std::vector<NameToValueIndex> m_NamedParams; // sorted by nameID once ready
    std::vector<TextureParameter> m_TextureParams;
    std::vector<BufferParameter> m_BufferParams;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    BuiltinShaderParamIndices m_BuiltinParams;
    int m_ValuesSize = 0;
    Status m_Status = kStatusNew;
};
