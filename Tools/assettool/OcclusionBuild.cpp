/*
 * Reads a scene description, builds its occlusion data and writes it to the output path, returning
 * 0 for success and 1 for failure.
 */
#include "Tools/assettool/AssetTool.h"

#include "Tools/occlusionwriter/OcclusionWriter.h"

int BuildOcclusionData(const std::string& descriptionPath, const std::string& outputPath)
{
    std::string text, error;
    if (!ReadWholeFile(descriptionPath, text))
    {
        std::fprintf(stderr, "%s: cannot be read\n", descriptionPath.c_str());
        return 1;
    }
    OcclusionWriterScene scene;
    std::vector<unsigned char> data;
    if (ReadOcclusionWriterScene(text, scene, error))
        data = WriteOcclusionData(scene, error);
    // Also taken when the scene was refused, which leaves data empty.
    if (data.empty())
    {
        std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.c_str());
        return 1;
    }
    return WriteFileAtomically(outputPath, data.data(), data.size(), -1) ? 0 : 1;
}
