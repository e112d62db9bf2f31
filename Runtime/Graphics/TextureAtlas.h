#pragma once
// Packing readable 2D textures into one atlas texture. DXT1/DXT5 inputs stay compressed when their
// blocks can be copied whole; anything else makes an ARGB32 atlas. The atlas grows in powers of two up
// to the maximum size, after which the textures shrink until they fit.

struct Rectf;
class Texture2D;

// Packs count textures (null entries and repeats allowed) and writes each one's rectangle in the
// atlas's 0..1 coordinates; null entries get (0, 0, 0, 0). With apply the atlas's mip maps are rebuilt
// (uncompressed atlases), it optionally stops being readable, and it is uploaded. False, writing no
// rectangle, when the textures cannot be made to fit.
bool PackTextureAtlas(Texture2D* atlas, int maxSize, int count, Texture2D* const* textures, Rectf* rects,
                      int padding, bool apply, bool makeNoLongerReadable);

// The packer proper over distinct non-null textures; initFlags are ORed into the atlas's init flags.
// With no texture it returns true and leaves the atlas alone.
bool PackTexturesIntoAtlas(Texture2D& atlas, int maxSize, int count, Texture2D* const* textures, Rectf* rects,
                           int padding, int initFlags);
