/*
 * Loads a PNG file whole and decodes it from memory, with separate messages for a file that cannot
 * be read and one the decoder refuses.
 */
#include "Tools/assettool/PngReader.h"

#include "Tools/assettool/AssetTool.h"

bool ReadPngFile(const std::string& path, PNGPixels& image, std::string& error)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
    {
        error = "cannot read '" + path + "'";
        return false;
    }
    if (!DecodePNGPixels(reinterpret_cast<const UInt8*>(bytes.data()), bytes.size(), image))
    {
        error = "'" + path + "' is not a readable PNG of 1 to 10000 pixels a side";
        return false;
    }
    return true;
}
