#pragma once
// The OBJ geometry the asset tool takes: "v", "vt" and "vn" records and "f" polygons (fanned into
// triangles), with "g" and "usemtl" starting a new sub-mesh. Other records (o, s, mtllib, ...) are
// skipped. Each distinct position/uv/normal triple of a face corner becomes one vertex.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

struct ObjGeometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uv;      // empty, or one per vertex
    std::vector<Vector3f> normals; // empty, or one per vertex
    std::vector<std::vector<UInt32>> subMeshes; // triangle lists
};

// False with "<path>:<line>: what" in error for a malformed record, an index outside its list, faces
// that mix corners with and without uv or normals, or more than 65,535 vertices.
bool ReadObj(const std::string& text, const std::string& path, ObjGeometry& out, std::string& error);
