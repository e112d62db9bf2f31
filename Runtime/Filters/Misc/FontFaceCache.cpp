/*
 * Keeps faces by key and hands out or closes them only while the library generation that opened
 * them is current; Store records that generation for the later checks in Find and Clear.
 */
#include "Runtime/Filters/Misc/FontFaceCache.h"

#include "Runtime/Filters/Misc/FreeTypeLibrary.h"

namespace
{
// A face of an earlier library was freed when that library ended.
bool FaceStillOpen(unsigned generation)
{
    return GetFreeTypeLibrary() != nullptr && GetFreeTypeGeneration() == generation;
}
} // namespace

bool FontFaceCache::Find(const FontFaceKey& key, FT_Face& face) const
{
    const auto found = m_Faces.find(key);
    if (found == m_Faces.end())
        return false;
    face = FaceStillOpen(m_Generation) ? found->second : nullptr;
    return true;
}

void FontFaceCache::Store(const FontFaceKey& key, FT_Face face)
{
    if (!FaceStillOpen(m_Generation))
        Clear();
    m_Generation = GetFreeTypeGeneration();
    FT_Face& entry = m_Faces[key];
    // Storing the same face again must not close it, since the entry goes on holding it.
    if (entry != nullptr && entry != face)
        FT_Done_Face(entry);
    entry = face;
}

void FontFaceCache::Clear()
{
    if (FaceStillOpen(m_Generation))
        for (auto& entry : m_Faces)
            if (entry.second != nullptr)
                FT_Done_Face(entry.second);
    m_Faces.clear();
}
