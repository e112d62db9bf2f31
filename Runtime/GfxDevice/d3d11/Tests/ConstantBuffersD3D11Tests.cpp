// The constant buffers on Wine: what the GPU buffers hold (read through staging copies) and what the
// context has bound to each stage. An upload is told apart from its absence by overwriting the GPU
// buffer behind the set's back first: only a real upload brings the shadow copy's bytes back.
#include "Runtime/GfxDevice/d3d11/ConstantBuffersD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<UInt8> ReadBuffer(ID3D11Buffer* buffer)
{
    D3D11_BUFFER_DESC description = {};
    buffer->GetDesc(&description);
    std::vector<UInt8> bytes(description.ByteWidth, 0xCD);
    D3D11_BUFFER_DESC stagingDescription = {};
    stagingDescription.ByteWidth = description.ByteWidth;
    stagingDescription.Usage = D3D11_USAGE_STAGING;
    stagingDescription.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Buffer* staging = nullptr;
    if (FAILED(GetD3D11Device()->CreateBuffer(&stagingDescription, nullptr, &staging)))
    {
        ADD_FAILURE() << "no staging buffer";
        return bytes;
    }
    ID3D11DeviceContext* context = GetD3D11Context();
    context->CopyResource(staging, buffer);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        std::memcpy(bytes.data(), mapped.pData, bytes.size());
        context->Unmap(staging, 0);
    }
    else
        ADD_FAILURE() << "staging buffer not mapped";
    staging->Release();
    return bytes;
}

// Writes the GPU buffer directly, as nothing in the set would.
void OverwriteOnGpu(ID3D11Buffer* buffer, UInt8 value)
{
    D3D11_BUFFER_DESC description = {};
    buffer->GetDesc(&description);
    std::vector<UInt8> bytes(description.ByteWidth, value);
    GetD3D11Context()->UpdateSubresource(buffer, 0, nullptr, bytes.data(), description.ByteWidth, 1);
}

std::vector<UInt8> ConstantPattern(int size, UInt8 start)
{
    std::vector<UInt8> bytes(static_cast<size_t>(size));
    for (int index = 0; index < size; ++index)
        bytes[size_t(index)] = UInt8(start + index);
    return bytes;
}

ID3D11Buffer* BoundAt(ShaderType type, int slot)
{
    ID3D11Buffer* buffer = nullptr;
    ID3D11DeviceContext* context = GetD3D11Context();
    if (type == kShaderVertex)
        context->VSGetConstantBuffers(UINT(slot), 1, &buffer);
    else
        context->PSGetConstantBuffers(UINT(slot), 1, &buffer);
    if (buffer != nullptr)
        buffer->Release(); // the getter added a reference; the set still holds its own
    return buffer;
}

void UnbindOnContext(ShaderType type, int slot)
{
    ID3D11Buffer* none = nullptr;
    if (type == kShaderVertex)
        GetD3D11Context()->VSSetConstantBuffers(UINT(slot), 1, &none);
    else
        GetD3D11Context()->PSSetConstantBuffers(UINT(slot), 1, &none);
}

class ConstantBuffersD3D11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureD3D11TestContext();
        for (int slot = 0; slot < 4; ++slot)
        {
            UnbindOnContext(kShaderVertex, slot);
            UnbindOnContext(kShaderFragment, slot);
        }
    }

    ID3D11Buffer* Buffer(int index) const { return buffers.GetBuffer(index).buffer; }

    ConstantBuffersD3D11 buffers;
};

TEST_F(ConstantBuffersD3D11Test, OneBufferPerIdentifierAndSize)
{
    buffers.Create(7, 64);
    buffers.Create(7, 64);
    buffers.Create(7, 128);
    ASSERT_EQ(2, buffers.GetBufferCount());

    EXPECT_EQ(0, buffers.FindAndBind(7, kShaderVertex, -1, 64));
    EXPECT_EQ(1, buffers.FindAndBind(7, kShaderVertex, -1, 128));
    EXPECT_EQ(-1, buffers.FindAndBind(7, kShaderVertex, -1, 32));
    EXPECT_EQ(-1, buffers.FindAndBind(8, kShaderVertex, -1, 64));
    // Finding without a slot binds nothing.
    EXPECT_EQ(0u, buffers.GetBuffer(0).stageMask);
    EXPECT_EQ(-1, buffers.GetBuffer(0).slots[kShaderVertex]);

    const ConstantBufferD3D11& made = buffers.GetBuffer(1);
    EXPECT_TRUE(made.dirty);
    EXPECT_EQ(std::vector<UInt8>(128, 0), made.data);
    ASSERT_NE(nullptr, made.buffer);
    D3D11_BUFFER_DESC description = {};
    made.buffer->GetDesc(&description);
    EXPECT_EQ(128u, description.ByteWidth);
    EXPECT_EQ(D3D11_USAGE_DEFAULT, description.Usage);
    EXPECT_EQ(UINT(D3D11_BIND_CONSTANT_BUFFER), description.BindFlags);
    EXPECT_EQ(0u, description.CPUAccessFlags);
    EXPECT_EQ("ConstantBuffer-7-128", GetD3D11DebugName(made.buffer));
}

TEST_F(ConstantBuffersD3D11Test, SizesOutsideTheKeyAreRefusedWithAnError)
{
    const std::string log = CaptureD3D11Log(
        [&]
        {
            buffers.Create(3, 0);
            buffers.Create(3, 0x10000);
        });
    EXPECT_EQ(0, buffers.GetBufferCount());
    EXPECT_NE(std::string::npos, log.find("d3d11: failed to create constant buffer 3 of 65536 bytes")) << log;
}

TEST_F(ConstantBuffersD3D11Test, IdenticalBytesLeaveTheBufferCleanAndUploadNothing)
{
    buffers.Create(1, 32);
    ASSERT_EQ(0, buffers.FindAndBind(1, kShaderVertex, 1, 32));
    const std::vector<UInt8> bytes = ConstantPattern(32, 10);
    buffers.SetBytes(0, 0, bytes.data(), 32);
    buffers.UpdateAndBind();
    EXPECT_EQ(bytes, ReadBuffer(Buffer(0)));
    EXPECT_FALSE(buffers.GetBuffer(0).dirty);

    OverwriteOnGpu(Buffer(0), 0xEE);
    buffers.SetBytes(0, 0, bytes.data(), 32);      // the whole buffer again
    buffers.SetBytes(0, 8, bytes.data() + 8, 4);   // one word again
    buffers.SetBytes(0, 13, bytes.data() + 13, 7); // words and a tail again
    EXPECT_FALSE(buffers.GetBuffer(0).dirty);
    buffers.UpdateAndBind();
    EXPECT_EQ(std::vector<UInt8>(32, 0xEE), ReadBuffer(Buffer(0)));

    // One byte of a word differs: the whole shadow copy goes up.
    std::vector<UInt8> expected = bytes;
    expected[22] = 0x99;
    buffers.SetBytes(0, 20, expected.data() + 20, 4);
    EXPECT_TRUE(buffers.GetBuffer(0).dirty);
    buffers.UpdateAndBind();
    EXPECT_EQ(expected, ReadBuffer(Buffer(0)));
}

TEST_F(ConstantBuffersD3D11Test, WritesOutsideTheBufferOrWithoutOneAreIgnored)
{
    buffers.Create(2, 16);
    buffers.Create(2, 48);
    ASSERT_EQ(0, buffers.FindAndBind(2, kShaderVertex, 0, 16));
    buffers.UpdateAndBind();
    const UInt8 bytes[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

    buffers.SetBytes(0, 12, bytes, 8);    // runs past the end
    buffers.SetBytes(0, -4, bytes, 4);    // before the start
    buffers.SetBytes(0, 0, bytes, 32);    // longer than the buffer
    buffers.SetBytes(-1, 0, bytes, 4);    // a failed FindAndBind's index
    buffers.SetBytes(2, 0, bytes, 4);     // no such buffer
    buffers.SetBytesById(3, 0, bytes, 4); // an identifier never created
    EXPECT_FALSE(buffers.GetBuffer(0).dirty);
    EXPECT_EQ(std::vector<UInt8>(16, 0), buffers.GetBuffer(0).data);
    EXPECT_EQ(std::vector<UInt8>(48, 0), buffers.GetBuffer(1).data);

    // By identifier the first buffer of that name is written, whatever its size.
    buffers.SetBytesById(2, 4, bytes, 8);
    EXPECT_TRUE(buffers.GetBuffer(0).dirty);
    EXPECT_EQ(0, std::memcmp(buffers.GetBuffer(0).data.data() + 4, bytes, 8));
    EXPECT_EQ(std::vector<UInt8>(48, 0), buffers.GetBuffer(1).data);
}

TEST_F(ConstantBuffersD3D11Test, ABufferOnTwoStagesIsUploadedOnceAndBoundTwice)
{
    buffers.Create(4, 64);
    buffers.FindAndBind(4, kShaderVertex, 2, 64);
    buffers.FindAndBind(4, kShaderFragment, 3, 64);
    EXPECT_EQ((1u << kShaderVertex) | (1u << kShaderFragment), buffers.GetBuffer(0).stageMask);
    const std::vector<UInt8> bytes = ConstantPattern(64, 1);
    buffers.SetBytes(0, 0, bytes.data(), 64);
    buffers.UpdateAndBind();
    EXPECT_EQ(Buffer(0), BoundAt(kShaderVertex, 2));
    EXPECT_EQ(Buffer(0), BoundAt(kShaderFragment, 3));
    EXPECT_EQ(nullptr, BoundAt(kShaderVertex, 3));
    EXPECT_EQ(bytes, ReadBuffer(Buffer(0)));

    // Nothing changed: no upload, and the bindings in place are not set again.
    OverwriteOnGpu(Buffer(0), 0x55);
    UnbindOnContext(kShaderVertex, 2);
    buffers.UpdateAndBind();
    EXPECT_EQ(std::vector<UInt8>(64, 0x55), ReadBuffer(Buffer(0)));
    EXPECT_EQ(nullptr, BoundAt(kShaderVertex, 2));
    EXPECT_EQ(Buffer(0), BoundAt(kShaderFragment, 3));

    // Another buffer at the vertex slot replaces it there only.
    buffers.Create(5, 16);
    buffers.FindAndBind(5, kShaderVertex, 2, 16);
    buffers.UnbindAll(kShaderVertex);
    buffers.FindAndBind(5, kShaderVertex, 2, 16);
    buffers.UpdateAndBind();
    EXPECT_EQ(Buffer(1), BoundAt(kShaderVertex, 2));
    EXPECT_EQ(Buffer(0), BoundAt(kShaderFragment, 3));
}

TEST_F(ConstantBuffersD3D11Test, ABufferUnboundFromItsOnlyStageIsNotUploaded)
{
    buffers.Create(6, 16);
    buffers.FindAndBind(6, kShaderFragment, 0, 16);
    buffers.UpdateAndBind();
    buffers.UnbindAll(kShaderFragment);
    EXPECT_EQ(0u, buffers.GetBuffer(0).stageMask);
    EXPECT_EQ(-1, buffers.GetBuffer(0).slots[kShaderFragment]);

    OverwriteOnGpu(Buffer(0), 0x77);
    const std::vector<UInt8> bytes = ConstantPattern(16, 40);
    buffers.SetBytes(0, 0, bytes.data(), 16);
    buffers.UpdateAndBind();
    EXPECT_EQ(std::vector<UInt8>(16, 0x77), ReadBuffer(Buffer(0)));
    EXPECT_TRUE(buffers.GetBuffer(0).dirty); // kept for when a stage uses it again

    buffers.FindAndBind(6, kShaderFragment, 0, 16);
    buffers.UpdateAndBind();
    EXPECT_EQ(bytes, ReadBuffer(Buffer(0)));
    EXPECT_FALSE(buffers.GetBuffer(0).dirty);
}

TEST_F(ConstantBuffersD3D11Test, ClearReleasesEverythingAndForgetsTheBindings)
{
    buffers.Create(9, 16);
    buffers.FindAndBind(9, kShaderVertex, 0, 16);
    buffers.UpdateAndBind();
    ID3D11Buffer* first = Buffer(0);
    first->AddRef();
    buffers.Clear();
    EXPECT_EQ(0, buffers.GetBufferCount());
    EXPECT_EQ(-1, buffers.FindAndBind(9, kShaderVertex, 0, 16));
    UnbindOnContext(kShaderVertex, 0);
    // The context's binding was dropped above, so ours is the last reference.
    EXPECT_EQ(0u, first->Release());

    buffers.Create(9, 16);
    buffers.FindAndBind(9, kShaderVertex, 0, 16);
    buffers.UpdateAndBind();
    EXPECT_EQ(Buffer(0), BoundAt(kShaderVertex, 0));
}
} // namespace
