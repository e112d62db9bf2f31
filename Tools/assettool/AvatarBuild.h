#pragma once
// assettool: an Avatar built from a description's skeleton and human mapping (Tools/README.md,
// "Avatars"): the blob's records in the avatar's arena, the path table and the blob's image size.

#include <string>

class Avatar;
struct DescriptionObject;

// A new avatar, or null after an error "<file>:<line>: what" on standard error. The caller destroys it.
Avatar* BuildAvatarFromDescription(const DescriptionObject& object, const std::string& sourceName);
