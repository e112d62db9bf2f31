#pragma once
// assettool: a Mesh object built from a description's mesh keys (inline arrays or an OBJ file) through
// the mesh's own setters, so the file holds what the engine itself would write.

#include <string>

class Mesh;
struct DescriptionObject;

// A new mesh, or null after an error "<file>:<line>: what" on standard error (the description's file
// and line, or the OBJ file's). The caller destroys the mesh.
Mesh* BuildMeshFromDescription(const DescriptionObject& object, const std::string& sourceName);
