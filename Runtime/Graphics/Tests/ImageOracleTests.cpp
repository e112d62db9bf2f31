// Our PNGs, DXT blocks and decoded JPEGs checked by readers nobody here wrote (pngcheck, Pillow,
// djpeg), through Fixtures/image_oracles.py: one process for every image.
#include "Runtime/Graphics/DXTCompressor.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Tests/ImageTestFiles.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const char* const kOraclePython = TEST_PYTHON;

class ImageOracleTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        char folder[] = "/tmp/image-oracles-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_Folder);
        TextureTestBase::TearDown();
    }

    void WriteFile(const std::string& name, const std::vector<UInt8>& bytes)
    {
        std::ofstream(m_Folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void AddLine(const std::string& line) { m_Manifest += line + "\n"; }

    // Level 0 of the texture as RGBA (or RGB), top row first.
    static std::vector<UInt8> TopRowFirst(Texture2D& texture, int channels)
    {
        const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
        std::vector<ColorRGBA32> pixels(size_t(width * height));
        texture.GetPixels32(0, pixels.data());
        std::vector<UInt8> bytes;
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x)
            {
                const ColorRGBA32& p = pixels[size_t(y * width + x)];
                bytes.insert(bytes.end(), {p.r, p.g, p.b});
                if (channels == 4)
                    bytes.push_back(p.a);
            }
        return bytes;
    }

    std::string m_Folder;
    std::string m_Manifest;
};

// A DDS file of one level of DXT1 or DXT5 blocks: the 128-byte header Pillow's reader expects.
std::vector<UInt8> MakeDDS(int width, int height, bool dxt5, const std::vector<UInt8>& blocks)
{
    std::vector<UInt32> header(32, 0);
    header[0] = 0x20534444; // "DDS "
    header[1] = 124;
    header[2] = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000; // caps, height, width, pixel format, linear size
    header[3] = UInt32(height);
    header[4] = UInt32(width);
    header[5] = UInt32(blocks.size());
    header[19] = 32;                             // pixel format size
    header[20] = 0x4;                            // four-character code
    header[21] = dxt5 ? 0x35545844 : 0x31545844; // "DXT5", "DXT1"
    header[27] = 0x1000;                         // texture
    std::vector<UInt8> file(128 + blocks.size());
    std::memcpy(file.data(), header.data(), 128);
    std::memcpy(file.data() + 128, blocks.data(), blocks.size());
    return file;
}

TEST_F(ImageOracleTests, ExternalReadersAgreeWithOurImages)
{
    if (access(kOraclePython, X_OK) != 0 ||
        std::system((std::string(kOraclePython) + " -c 'import PIL' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "Pillow for " << kOraclePython << " is not installed";

    // PNGs of each colour-type choice, the pixels differing in every channel.
    const int formats[] = {kTexFormatARGB32, kTexFormatRGB24, kTexFormatAlpha8, kTexFormatRGB565};
    for (int format : formats)
    {
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(5, 3, format, 0, 1));
        std::vector<ColorRGBA32> pixels;
        for (int i = 0; i < 15; ++i)
            pixels.push_back(
                ColorRGBA32(UInt8(i * 17), UInt8(255 - i * 13), UInt8(i * 7 + 30), UInt8(i * 18)));
        texture->SetPixels32(0, pixels.data(), 15);
        std::vector<UInt8> png;
        ASSERT_TRUE(texture->EncodeToPNG(png)) << format;
        const std::string name = "format" + std::to_string(format);
        WriteFile(name + ".png", png);
        WriteFile(name + ".rgba", TopRowFirst(*texture, 4));
        // The encoder widens RGB565 on its own path, which may round one step off the blitter's.
        AddLine("png " + name + ".png 5 3 " + name + ".rgba " + (format == kTexFormatRGB565 ? "1" : "0"));
    }

    // DXT blocks of a smooth gradient and of noise, each in DXT1 and DXT5, normal and high quality. The
    // bounds sit a little above today's figures (gradient 4.3, noise 53); random pixels read as one grey
    // would give about 74.
    const int size = 16;
    std::vector<UInt8> gradient, noise;
    UInt32 seed = 12345;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Colinear in colour space, as DXT's two end points represent best.
            const int t = x * 10 + y * 5;
            gradient.insert(gradient.end(), {UInt8(t), UInt8(255 - t), UInt8(t / 2 + 40), UInt8(t)});
            for (int c = 0; c < 4; ++c)
            {
                seed = seed * 1664525u + 1013904223u;
                noise.push_back(UInt8(seed >> 24));
            }
        }
    WriteFile("gradient.rgba", gradient);
    WriteFile("noise.rgba", noise);
    struct Case
    {
        const char* source;
        const std::vector<UInt8>* pixels;
        bool dxt5;
        bool highQuality;
        const char* bound;
    };
    for (const Case& test :
         {Case{"gradient", &gradient, false, false, "5"}, Case{"gradient", &gradient, true, true, "5"},
          Case{"noise", &noise, false, true, "56"}, Case{"noise", &noise, true, false, "56"}})
    {
        std::vector<UInt8> blocks(size_t(size / 4 * size / 4 * (test.dxt5 ? 16 : 8)));
        CompressImageDXT(size, size, test.pixels->data(), blocks.data(), test.dxt5, test.highQuality);
        const std::string name =
            std::string(test.source) + (test.dxt5 ? "5" : "1") + (test.highQuality ? "hq" : "") + ".dds";
        WriteFile(name, MakeDDS(size, size, test.dxt5, blocks));
        AddLine("dds " + name + " 16 16 " + test.source + ".rgba " + test.bound);
    }

    // Colour, grey and progressive JPEGs decoded into textures, compared after the row flip.
    std::vector<UInt8> colour, grey;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
        {
            colour.insert(colour.end(), {UInt8(x * 12), UInt8(y * 20), UInt8((x * y) % 256)});
            grey.push_back(UInt8(x * 10 + y * 5));
        }
    const std::vector<std::vector<UInt8>> jpegs = {WriteTestJPEG(20, 12, 3, colour),
                                                   WriteTestJPEG(20, 12, 1, grey),
                                                   WriteTestJPEG(20, 12, 3, colour, true)};
    for (size_t i = 0; i < jpegs.size(); ++i)
    {
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(LoadMemoryImageIntoTexture(*texture, jpegs[i].data(), jpegs[i].size(),
                                               kImageLoadUncompressed, false))
            << i;
        const std::string name = "jpeg" + std::to_string(i);
        WriteFile(name + ".jpg", jpegs[i]);
        WriteFile(name + ".rgb", TopRowFirst(*texture, 3));
        AddLine("jpeg " + name + ".jpg 20 12 " + name + ".rgb");
    }

    std::ofstream(m_Folder + "/manifest.txt") << m_Manifest;
    const std::string command =
        std::string(kOraclePython) + " " + IMAGE_ORACLE_SCRIPT + " '" + m_Folder + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    EXPECT_EQ(pclose(pipe), 0) << output;
}
} // namespace
