#pragma once
// The open FreeType faces of one font, by (family name, FontStyle bits). An entry may hold no face: a
// system font file that could not be opened is not tried again. The cache owns its faces and closes
// them when cleared or destroyed; faces of a library that has since ended went with it.

#include <map>
#include <string>
#include <utility>

struct FT_FaceRec_;
typedef FT_FaceRec_* FT_Face;

typedef std::pair<std::string, int> FontFaceKey;

class FontFaceCache
{
public:
    FontFaceCache() = default;
    ~FontFaceCache() { Clear(); }
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

    // True and the entry (possibly no face) when the key is present.
    bool Find(const FontFaceKey& key, FT_Face& face) const;
    // Stores the face (or none) under the key, closing a face the key held before.
    void Store(const FontFaceKey& key, FT_Face face);
    void Clear();
    bool IsEmpty() const { return m_Faces.empty(); }

private:
    std::map<FontFaceKey, FT_Face> m_Faces;
    unsigned m_Generation = 0; // the library's generation the faces were opened under
};
