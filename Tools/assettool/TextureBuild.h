#pragma once
// assettool: Texture2D and Cubemap objects built from PNG files through the engine's own texture code
// (blitter and mip chains), so the file holds what the engine itself would write.

#include <string>

class Texture2D;
struct DescriptionObject;

// A new texture of classID (Texture2D or Cubemap), or null after an error "<file>:<line>: what" on
// standard error. The caller destroys the texture.
Texture2D* BuildTextureFromDescription(const DescriptionObject& object, int classID,
                                       const std::string& sourceName);
