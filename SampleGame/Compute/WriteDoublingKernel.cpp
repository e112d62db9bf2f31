// Writes the sample game's compute kernel, the one the Direct3D 11 device's compute test runs, as its
// DXBC container: the data folder's "Doubler" compute shader takes these bytes.
//
// usage: WriteDoublingKernel OUT
#include "Runtime/GfxDevice/d3d11/Portable/Tests/DoublingKernelD3D11.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: WriteDoublingKernel OUT\n");
        return 2;
    }
    const std::vector<UInt8> kernel = BuildDoublingKernel();
    FILE* file = std::fopen(argv[1], "wb");
    const bool written =
        file != nullptr && std::fwrite(kernel.data(), 1, kernel.size(), file) == kernel.size();
    if (file == nullptr || std::fclose(file) != 0 || !written)
    {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
