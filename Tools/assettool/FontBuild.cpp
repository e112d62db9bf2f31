#include "Tools/assettool/FontBuild.h"

#include "Tools/assettool/Description.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{
bool FontError(const std::string& where, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", where.c_str(), line, what.c_str());
    return false;
}

std::string ResolveFontPath(const std::string& path, const std::string& sourceName)
{
    const size_t slash = sourceName.rfind('/');
    if (!path.empty() && path[0] != '/' && slash != std::string::npos)
        return sourceName.substr(0, slash + 1) + path;
    return path;
}

DescriptionAssignment Field(const char* path, int line)
{
    DescriptionAssignment assignment;
    assignment.path = path;
    assignment.line = line;
    assignment.value.line = line;
    return assignment;
}

DescriptionAssignment NumberField(const char* path, double number, bool integer, int line)
{
    DescriptionAssignment assignment = Field(path, line);
    assignment.value.kind = DescriptionValue::kNumber;
    assignment.value.real = number;
    assignment.value.isInteger = integer;
    assignment.value.integer = SInt64(number);
    assignment.value.unsignedInteger = UInt64(SInt64(number));
    assignment.value.isNegative = number < 0;
    return assignment;
}

DescriptionAssignment StringField(const char* path, const std::string& text, int line)
{
    DescriptionAssignment assignment = Field(path, line);
    assignment.value.kind = DescriptionValue::kString;
    assignment.value.text = text;
    return assignment;
}
} // namespace

bool IsFontFileDescription(const DescriptionObject& object)
{
    for (const DescriptionAssignment& assignment : object.assignments)
        if (assignment.path == "ttf")
            return true;
    return false;
}

bool ExpandFontFileDescription(const DescriptionObject& object, const std::string& sourceName,
                               DescriptionObject& expanded)
{
    expanded = object;
    expanded.assignments.clear();
    const DescriptionAssignment* file = nullptr;
    const DescriptionAssignment* size = nullptr;
    bool namesGiven = false;
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        if (assignment.path == "ttf")
            file = &assignment;
        else if (assignment.path == "size")
            size = &assignment;
        else
        {
            namesGiven = namesGiven || assignment.path == "m_FontNames";
            expanded.assignments.push_back(assignment);
        }
    }
    if (file->value.kind != DescriptionValue::kString)
        return FontError(sourceName, file->line, "ttf needs a file name");
    if (size == nullptr || size->value.kind != DescriptionValue::kNumber || !size->value.isInteger ||
        size->value.integer < 1 || size->value.integer > 4096)
        return FontError(sourceName, object.line, "a font from a file needs a size of 1 to 4096 pixels");

    const std::string path = ResolveFontPath(file->value.text, sourceName);
    std::ifstream stream(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!stream.good() && !stream.eof())
        return FontError(sourceName, file->line, "cannot read " + path);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return FontError(sourceName, file->line, "FreeType did not start");
    const bool opened = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                           FT_Long(bytes.size()), 0, &face) == 0;
    if (!opened || face->units_per_EM == 0 || face->family_name == nullptr)
    {
        if (opened)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        return FontError(sourceName, file->line, path + " is not a scalable font with a family name");
    }
    const double pixels = double(size->value.integer);
    const double perUnit = pixels / double(face->units_per_EM);
    const int line = file->line;
    expanded.assignments.push_back(NumberField("m_ConvertCase", -2, true, line));
    expanded.assignments.push_back(NumberField("m_FontSize", pixels, false, line));
    expanded.assignments.push_back(NumberField("m_Ascent", double(face->ascender) * perUnit, false, line));
    expanded.assignments.push_back(NumberField("m_LineSpacing", double(face->height) * perUnit, false, line));
    expanded.assignments.push_back(StringField("m_FontData", bytes, line));
    if (!namesGiven)
    {
        DescriptionAssignment names = Field("m_FontNames", line);
        names.value.kind = DescriptionValue::kArray;
        DescriptionValue family;
        family.kind = DescriptionValue::kString;
        family.text = face->family_name;
        family.line = line;
        names.value.elements.push_back(family);
        expanded.assignments.push_back(names);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}
