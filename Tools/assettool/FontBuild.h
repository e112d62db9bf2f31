#pragma once
// assettool: a dynamic font from a TrueType or OpenType file. The keys of an "object Font":
//   ttf = "DejaVuSans.ttf"   the font file (relative to the description's folder), stored whole
//   size = 16                the font's size in pixels
// become the stored fields of a dynamic font: the file's bytes, its family as the first font name, its
// ascent and line spacing at that size as FreeType reads them from the face. Every other key is a
// field as for any object (m_Name, m_Texture, m_DefaultMaterial, m_FontNames, ...).

#include <string>

struct DescriptionObject;

// True when the object names a font file; then `expanded` holds its fields. False with an error
// "<file>:<line>: what" on standard error when the file cannot be read or is no font.
bool IsFontFileDescription(const DescriptionObject& object);
bool ExpandFontFileDescription(const DescriptionObject& object, const std::string& sourceName,
                               DescriptionObject& expanded);
