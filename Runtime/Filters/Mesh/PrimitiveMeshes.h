#pragma once
// The meshes of the built-in primitives, made to fit their colliders: a cube of edge 1, a sphere of
// radius 0.5, a capsule and a cylinder 2 tall of radius 0.5, a 10 x 10 plane facing +y; all centred on
// the origin, with normals, uv and tangents. The asset tool writes them into the built-in resources.

class Mesh;

enum PrimitiveMeshType
{
    kPrimitiveMeshCube,
    kPrimitiveMeshSphere,
    kPrimitiveMeshCapsule,
    kPrimitiveMeshCylinder,
    kPrimitiveMeshPlane,
    kPrimitiveMeshTypeCount
};

// The type named "cube", "sphere", "capsule", "cylinder" or "plane"; -1 for another name.
int PrimitiveMeshTypeFromName(const char* name);

// Replaces the mesh's geometry by the primitive's (one triangle sub-mesh) and recalculates its bounds.
void BuildPrimitiveMesh(PrimitiveMeshType type, Mesh& mesh);
