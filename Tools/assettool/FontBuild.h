#pragma once
// assettool: a dynamic font from a TrueType or OpenType file. The keys of an "object Font":
//   ttf = "DejaVuSans.ttf"   the font file (relative to the description's folder), stored whole
//   size = 16                the font's size in pixels
// become the stored fields of a dynamic font: the file's bytes, its family as the first font name, its
// ascent and line spacing at that size as FreeType reads them from the face. With
//   characters = "ABC..."    the characters of a bitmap font (UTF-8)
//   texture = @P             the path ID of its texture, written beside it
// it is a bitmap font instead: those glyphs rasterised by FreeType, packed into an alpha texture of
// their own, their records and the face's kerning between them; the file itself is not stored. Every
// other key is a field as for any object (m_Name, m_DefaultMaterial, m_FontNames, ...).

#include "Runtime/Utilities/BaseTypes.h"

#include <string>

class Texture2D;
struct DescriptionObject;

// What a font file description becomes: the font's fields, and a bitmap font's texture (else null).
struct ExpandedFont
{
    Texture2D* texture = nullptr; // the caller writes it at texturePathID and destroys it
    SInt32 texturePathID = 0;
};

// True when the object names a font file; then `expanded` holds its fields. False with an error
// "<file>:<line>: what" on standard error when the file cannot be read or is no font.
bool IsFontFileDescription(const DescriptionObject& object);
bool ExpandFontFileDescription(const DescriptionObject& object, const std::string& sourceName,
                               DescriptionObject& expanded, ExpandedFont& extra);
