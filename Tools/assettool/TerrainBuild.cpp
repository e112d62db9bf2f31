/*
 * Turns a terrain description with a heightmap file into an engine-built TerrainData, an optional
 * alpha texture and a list of field assignments. The keys are gathered in one pass and checked
 * against each other afterwards, so they may stand in any order. Name, size, heights and detail
 * counts go into the built object through engine calls, while splats, detail prototypes and trees
 * travel as assignments addressed by field path, to be written over the object's own fields.
 * Height samples are brought to one form, bottom row first, whichever kind of file they come from.
 * Errors are reported with the line of the key they concern, or of the object when a combination
 * of keys is at fault.
 */
#include "Tools/assettool/TerrainBuild.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tools/assettool/Description.h"
#include "Tools/assettool/TextureBuild.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// Returns false in every case, so a failing check can report and leave its function in one return
// statement.
bool TerrainError(const std::string& where, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", where.c_str(), line, what.c_str());
    return false;
}

// Samples row by row, y 0 first; side is the width and height.
struct HeightSamples
{
    // Stays 0 until a heightmap file has been read; the key loop uses that to refuse a second
    // file, and the side check to refuse a description without one.
    int side = 0;
    std::vector<UInt16> values;
};

// Accepts only files stored as 16-bit grey, then flips the rows, because a PNG starts at the top
// and the samples at the bottom.
bool ReadGreyscale16Png(const std::string& path, HeightSamples& samples, std::string& error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        error = "cannot read '" + path + "' as a PNG: " + image.message;
        return false;
    }
    // After the header is read, format describes what the file itself holds. It is compared, not
    // set, so that an 8-bit or colour image is refused instead of being converted by libpng.
    if (image.format != PNG_FORMAT_LINEAR_Y || image.width != image.height)
    {
        // The read was begun but will not be finished, so libpng's state has to be released by
        // hand.
        png_image_free(&image);
        error = "'" + path + "' is not a square 16-bit greyscale PNG";
        return false;
    }
    samples.side = static_cast<int>(image.width);
    std::vector<UInt16> topFirst(size_t(image.width) * image.height);
    // A row stride of 0 means tightly packed rows, which matches the size of topFirst. This call
    // releases the image's state on failure too, so no png_image_free follows.
    if (!png_image_finish_read(&image, nullptr, topFirst.data(), 0, nullptr))
    {
        error = "cannot decode '" + path + "': " + image.message;
        return false;
    }
    samples.values.resize(topFirst.size());
    const size_t side = size_t(samples.side);
    // With a side of 33, row 0 is copied from PNG row 32 and row 32 from PNG row 0.
    for (size_t row = 0; row < side; ++row)
        std::copy_n(topFirst.begin() + (side - 1 - row) * side, side, samples.values.begin() + row * side);
    return true;
}

// The file has no header, so the side is derived from its length alone: 2178 bytes are 1089
// samples, a square of side 33.
bool ReadRawHeights(const std::string& path, HeightSamples& samples, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    // The buffer iterators leave the stream's state alone, so this catches a file that could not
    // be opened: opening sets the fail bit without the end-of-file bit.
    if (!in.good() && !in.eof())
    {
        error = "cannot read '" + path + "'";
        return false;
    }
    const size_t count = bytes.size() / 2;
    // The root is rounded to the nearest integer and squared again below, so a count that is no
    // perfect square is refused: 1000 samples give 32, and 32 * 32 is 1024.
    const size_t side = size_t(std::llround(std::sqrt(double(count))));
    if (bytes.empty() || bytes.size() % 2 != 0 || side * side != count)
    {
        error = "'" + path + "' does not hold a square of 16-bit samples";
        return false;
    }
    samples.side = static_cast<int>(side);
    samples.values.resize(count);
    // The low byte comes first whatever the host's byte order: the bytes 0x34 0x12 give 0x1234.
    for (size_t i = 0; i < count; ++i)
        samples.values[i] = UInt16(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return true;
}

// The sides the heightmap keeps as they are: 16 * 2^L + 1 from 33 up (it grows 17 to 33).
bool IsHeightmapSide(int side)
{
    // Asks the engine's own rounding instead of repeating the formula; a side is kept if rounding
    // leaves it unchanged. The test for a positive side comes first, so the 0 of a description
    // without samples is refused here.
    return side > 0 && Heightmap::GetAdjustedSize(side) == side;
}

// Components not named keep the value the caller put in size, so { y = 20 } on the default gives
// 1, 20, 1. An unknown component name fails the whole value.
bool ReadSize(const DescriptionValue& value, Vector3f& size)
{
    if (value.kind != DescriptionValue::kRecord)
        return false;
    for (const DescriptionField& field : value.fields)
    {
        // Written as a negated comparison so that a NaN is refused along with zero and negative
        // numbers.
        if (field.value.kind != DescriptionValue::kNumber || !(field.value.real > 0))
            return false;
        const float component = static_cast<float>(field.value.real);
        if (field.name == "x")
            size.x = component;
        else if (field.name == "y")
            size.y = component;
        else if (field.name == "z")
            size.z = component;
        else
            return false;
    }
    return true;
}
// One alpha texture holds four splats' weights.
const size_t kSplatsPerAlphaTexture = 4;
// Bounds on the alpha texture's side in pixels, both inclusive.
const int kSmallestAlphamap = 16;
const int kLargestAlphamap = 2048;

// An empty array passes, so callers must be ready for a list without elements.
bool IsArrayOfRecords(const DescriptionValue& value)
{
    if (value.kind != DescriptionValue::kArray)
        return false;
    for (const DescriptionValue& element : value.elements)
        if (element.kind != DescriptionValue::kRecord)
            return false;
    return true;
}

// The alpha texture as the splat database makes its first one: ARGB32 with mip maps, clamped, readable
// (scripts read and paint the weights), named "SplatAlpha 0".
bool BuildAlphaTexture(const DescriptionAssignment& alphamap, SInt64 pathID, const std::string& sourceName,
                       BuiltTerrain& built)
{
    // The texture builder is driven by a description made up here, so the PNG is resolved and read
    // just as for a texture object. Mip maps and readability are not named because the builder's
    // defaults already turn both on. The alphamap's line is given to every assignment, so the
    // builder's errors point at that key.
    DescriptionObject description;
    description.className = "Texture2D";
    description.pathID = SInt32(pathID);
    description.line = alphamap.line;
    description.assignments = {StringAssignment("name", "SplatAlpha 0", alphamap.line),
                               StringAssignment("png", alphamap.value.text, alphamap.line),
                               NumberAssignment("format", kTexFormatARGB32, true, alphamap.line),
                               NumberAssignment("wrap", kTexWrapClamp, true, alphamap.line)};
    Texture2D* texture = BuildTextureFromDescription(description, ClassID(Texture2D), sourceName);
    if (texture == nullptr)
        return false;
    const int side = texture->GetDataWidth();
    if (texture->GetDataHeight() != side || side < kSmallestAlphamap || side > kLargestAlphamap)
    {
        // The message is put together before the texture is deleted, since it still reads the
        // height from it.
        const std::string what = "an alphamap must be square, 16 to 2048 pixels, not " +
                                 std::to_string(side) + " x " + std::to_string(texture->GetDataHeight());
        DeleteObjectInternal(texture);
        return TerrainError(sourceName, alphamap.line, what);
    }
    // From here on the texture belongs to built.
    built.alphaTexture = texture;
    built.alphaTexturePathID = SInt32(pathID);
    return true;
}

// The list holds the reference as the description gave it, a path ID in the file, and not the
// texture object built here.
DescriptionAssignment AlphaTextureList(const DescriptionValue& reference, int line)
{
    DescriptionAssignment list = AssignmentAt("m_SplatDatabase.m_AlphaTextures", line);
    list.value.kind = DescriptionValue::kArray;
    list.value.elements.push_back(reference);
    return list;
}

// The splats as prototype records: a new prototype's tile size first, then the description's fields
// (unknown ones are refused when the record is applied to the terrain's type tree).
DescriptionAssignment SplatList(const DescriptionAssignment& splats)
{
    DescriptionAssignment list = AssignmentAt("m_SplatDatabase.m_Splats", splats.line);
    list.value.kind = DescriptionValue::kArray;
    for (const DescriptionValue& given : splats.value.elements)
    {
        // The default has to come ahead of the given fields: a splat with tileSize 10, 10 ends up
        // with two tileSize entries, 15, 15 and then 10, 10, and the later one is the
        // description's.
        DescriptionValue splat =
            RecordValue({{"tileSize", RecordValue({{"x", NumberValue(15)}, {"y", NumberValue(15)}})}});
        // The record takes the line of the description's element, so that a field refused later
        // can be traced to it.
        splat.line = given.line;
        splat.fields.insert(splat.fields.end(), given.fields.begin(), given.fields.end());
        list.value.elements.push_back(splat);
    }
    return list;
}

// The detail prototypes as records: a new prototype's defaults first, then the description's fields.
DescriptionAssignment DetailPrototypeList(const DescriptionAssignment& details)
{
    // The defaults are read from a freshly constructed prototype, so they follow the engine's type
    // and need no copy of the numbers here.
    const DetailPrototype defaults;
    const auto colour = [](const ColorRGBAf& c) {
        return RecordValue({{"r", NumberValue(c.r)}, {"g", NumberValue(c.g)}, {"b", NumberValue(c.b)},
                            {"a", NumberValue(c.a)}});
    };
    DescriptionAssignment list = AssignmentAt("m_DetailDatabase.m_DetailPrototypes", details.line);
    list.value.kind = DescriptionValue::kArray;
    for (const DescriptionValue& given : details.value.elements)
    {
        DescriptionValue prototype = RecordValue({{"minWidth", NumberValue(defaults.minWidth)},
                                                  {"maxWidth", NumberValue(defaults.maxWidth)},
                                                  {"minHeight", NumberValue(defaults.minHeight)},
                                                  {"maxHeight", NumberValue(defaults.maxHeight)},
                                                  {"noiseSpread", NumberValue(defaults.noiseSpread)},
                                                  {"bendFactor", NumberValue(defaults.bendFactor)},
                                                  {"healthyColor", colour(defaults.healthyColor)},
                                                  {"dryColor", colour(defaults.dryColor)},
                                                  {"lightmapFactor", NumberValue(defaults.lightmapFactor)},
                                                  {"renderMode", NumberValue(defaults.renderMode)}});
        prototype.line = given.line;
        prototype.fields.insert(prototype.fields.end(), given.fields.begin(), given.fields.end());
        list.value.elements.push_back(prototype);
    }
    return list;
}

// The detail grid and the counts of up to four prototypes from the channels of a square RGBA PNG of the
// grid's side, bottom row first.
bool BuildDetailLayers(DetailDatabase& details, int resolution, int perPatch, const DescriptionAssignment& layers,
                       size_t prototypeCount, const std::string& sourceName)
{
    const std::string path = ResolveDescriptionPath(layers.value.text, sourceName);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return TerrainError(sourceName, layers.line, "cannot read '" + path + "' as a PNG: " + image.message);
    // Setting the format before the finishing read makes libpng convert whatever the file holds to
    // four 8-bit channels; PNG_IMAGE_SIZE depends on it as well, so it must be set before the
    // buffer is sized.
    image.format = PNG_FORMAT_RGBA;
    std::vector<UInt8> pixels(PNG_IMAGE_SIZE(image));
    // The buffer and the loops below are indexed by resolution, so both sides must equal it before
    // pixels are used.
    const bool square = int(image.width) == resolution && int(image.height) == resolution;
    if (!square || !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        return TerrainError(sourceName, layers.line,
                            "'" + path + "' must be a PNG of the detail resolution's side, " +
                                std::to_string(resolution));
    }
    // The grid and the number of prototypes are set before the layers that fill them. The
    // prototypes added here are only placeholders; their fields come from the assignments of
    // DetailPrototypeList.
    details.SetDetailResolution(resolution, perPatch);
    details.GetDetailPrototypes().resize(prototypeCount);
    std::vector<int> counts(size_t(resolution) * size_t(resolution));
    // Prototype 0 takes red, 1 green, 2 blue and 3 alpha; a fifth and later prototype gets no
    // counts from the image.
    for (size_t channel = 0; channel < std::min(prototypeCount, size_t(4)); ++channel)
    {
        // The row is flipped while copying. With a resolution of 64, cell x 2, y 0 of channel 1
        // reads byte (63 * 64 + 2) * 4 + 1 = 16137.
        for (int y = 0; y < resolution; ++y)
            for (int x = 0; x < resolution; ++x)
                counts[size_t(y * resolution + x)] = pixels[(size_t(resolution - 1 - y) * resolution + x) * 4 + channel];
        details.SetLayers(0, 0, resolution, resolution, int(channel), counts.data());
    }
    return true;
}

// The description's records as they are, for a list of the terrain's type tree.
DescriptionAssignment RecordList(const char* path, const DescriptionAssignment& records)
{
    DescriptionAssignment list = AssignmentAt(path, records.line);
    list.value = records.value;
    return list;
}
} // namespace

// Only the presence of a key counts, not the kind of its value, so a malformed `png` still reaches
// the terrain builder and is reported there.
bool IsHeightmapFileDescription(const DescriptionObject& object)
{
    for (const DescriptionAssignment& assignment : object.assignments)
        if (assignment.path == "png" || assignment.path == "raw")
            return true;
    return false;
}

bool BuildTerrainFromDescription(const DescriptionObject& object, const std::string& sourceName,
                                 BuiltTerrain& built)
{
    std::string name;
    Vector3f size(1.0f, 1.0f, 1.0f);
    HeightSamples samples;
    // Points at the object until a `png` or `raw` key is met, so that a missing heightmap is
    // reported at a sensible line.
    int samplesLine = object.line;
    // These pointers refer into object.assignments, and stay null for keys that are not given.
    // When such a key is repeated, the last one counts.
    const DescriptionAssignment* splats = nullptr;
    const DescriptionAssignment* alphamap = nullptr;
    const DescriptionAssignment* alphamapTexture = nullptr;
    const DescriptionAssignment* details = nullptr;
    const DescriptionAssignment* detailLayers = nullptr;
    // 0 stands for a key not given; the smallest value accepted is 8, so the two cannot be
    // confused.
    int detailResolution = 0;
    int detailResolutionPerPatch = 8;
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        const DescriptionValue& value = assignment.value;
        bool fits = true;
        std::string error;
        // Each branch tests the key together with the kind of its value. A known key with an
        // unsuitable value therefore falls through to the last branch and gets the same error as
        // an unknown key.
        if (assignment.path == "name" && value.kind == DescriptionValue::kString)
            name = value.text;
        else if (assignment.path == "size")
            fits = ReadSize(value, size);
        else if (assignment.path == "splats" && IsArrayOfRecords(value))
            splats = &assignment;
        else if (assignment.path == "treePrototypes" && IsArrayOfRecords(value))
            built.referenceFields.push_back(RecordList("m_DetailDatabase.m_TreePrototypes", assignment));
        else if (assignment.path == "trees" && IsArrayOfRecords(value))
            built.referenceFields.push_back(RecordList("m_DetailDatabase.m_TreeInstances", assignment));
        else if (assignment.path == "alphamap" && value.kind == DescriptionValue::kString)
            alphamap = &assignment;
        else if (assignment.path == "alphamapTexture" && LocalPathID(value) != 0)
            alphamapTexture = &assignment;
        else if (assignment.path == "details" && IsArrayOfRecords(value))
            details = &assignment;
        else if (assignment.path == "detailLayers" && value.kind == DescriptionValue::kString)
            detailLayers = &assignment;
        else if (assignment.path == "detailResolution" && value.kind == DescriptionValue::kNumber &&
                 value.real >= 8 && value.real <= 4048)
            detailResolution = int(value.real);
        else if (assignment.path == "detailResolutionPerPatch" && value.kind == DescriptionValue::kNumber &&
                 value.real >= 8 && value.real <= 128)
            detailResolutionPerPatch = int(value.real);
        else if ((assignment.path == "png" || assignment.path == "raw") &&
                 value.kind == DescriptionValue::kString && samples.side == 0)
        {
            samplesLine = assignment.line;
            const std::string path = ResolveDescriptionPath(value.text, sourceName);
            // A file that was read has a side of at least 1, so a second `png` or `raw` no longer
            // matches this branch and is refused.
            if (!(assignment.path == "png" ? ReadGreyscale16Png(path, samples, error)
                                           : ReadRawHeights(path, samples, error)))
                return TerrainError(sourceName, assignment.line, error);
        }
        else
            fits = false;
        if (!fits)
            return TerrainError(sourceName, assignment.line,
                                "'" + assignment.path +
                                    "' is not a terrain key, or its value does not fit it");
    }
    if (!IsHeightmapSide(samples.side))
        return TerrainError(sourceName, samplesLine,
                            "a heightmap side must be 16 * 2^L + 1 samples (33, 65, 129, ...), not " +
                                std::to_string(samples.side));
    if ((alphamap == nullptr) != (alphamapTexture == nullptr))
        return TerrainError(sourceName, object.line,
                            "an alphamap takes both 'alphamap' and 'alphamapTexture'");
    if (alphamap != nullptr)
    {
        // Without `splats` the count is 0, which is refused like an empty list: the weights would
        // have nothing to apply to.
        const size_t splatCount = splats != nullptr ? splats->value.elements.size() : 0;
        if (splatCount == 0 || splatCount > kSplatsPerAlphaTexture)
            return TerrainError(sourceName, alphamap->line,
                                "an alphamap holds the weights of one to four splats, not " +
                                    std::to_string(splatCount));
        if (!BuildAlphaTexture(*alphamap, LocalPathID(alphamapTexture->value), sourceName, built))
            return false;
        built.referenceFields.push_back(AlphaTextureList(alphamapTexture->value, alphamapTexture->line));
        // The resolution is taken from the texture that was built, so the field cannot disagree
        // with the image's real side.
        built.referenceFields.push_back(NumberAssignment("m_SplatDatabase.m_AlphamapResolution",
                                                     built.alphaTexture->GetDataWidth(), true,
                                                     alphamap->line));
    }
    if (splats != nullptr)
        built.referenceFields.push_back(SplatList(*splats));
    if ((detailLayers == nullptr) != (detailResolution == 0) || (detailLayers != nullptr && details == nullptr))
        return TerrainError(sourceName, object.line,
                            "detail layers take 'details', 'detailResolution' and 'detailLayers'");
    if (details != nullptr)
        built.referenceFields.push_back(DetailPrototypeList(*details));

    TerrainData* terrain = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData)));
    terrain->Reset();
    terrain->SetName(name.c_str());
    Heightmap& heightmap = terrain->GetHeightmap();
    // The resolution is set first, so that the heightmap has the side of the block of samples
    // written next.
    heightmap.SetResolution(samples.side);
    std::vector<float> normalized(samples.values.size());
    // Maps the full 16-bit range onto 0 to 1: 0 gives 0, 65535 gives 1 and 13107 gives 0.2.
    for (size_t i = 0; i < normalized.size(); ++i)
        normalized[i] = float(samples.values[i]) / 65535.0f;
    heightmap.SetHeights(0, 0, samples.side, samples.side, normalized.data(), false);
    heightmap.SetSize(size);
    if (detailLayers != nullptr &&
        !BuildDetailLayers(terrain->GetDetailDatabase(), detailResolution, detailResolutionPerPatch, *detailLayers,
                           details->value.elements.size(), sourceName))
    {
        // The terrain has not been handed to built yet, so it must be destroyed here. The texture
        // already was, so its pointer is cleared as well, to keep the caller from using or
        // destroying it again.
        DeleteObjectInternal(terrain);
        DeleteObjectInternal(built.alphaTexture);
        built.alphaTexture = nullptr;
        return false;
    }
    // Handed over only after the last step that can fail; the caller owns the terrain from here.
    built.terrain = terrain;
    return true;
}
