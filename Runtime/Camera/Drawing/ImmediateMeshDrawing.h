#pragma once
// Drawing a mesh at once, outside the render loops (the script's immediate mesh drawing): with the pass
// the caller has set, seen by the camera that is rendering (the device's own view without one). The
// device's view and world matrices are left as they were.

class ChannelAssigns;
struct Matrix4x4f;
class Mesh;
struct Quaternionf;
struct Vector3f;

// Draws the sub-mesh (every sub-mesh in order for -1; an index past the last draws the last) placed by
// matrix with the device transform type.
void DrawMeshNow(Mesh& mesh, const ChannelAssigns& channels, const Matrix4x4f& matrix, int subMeshIndex,
                 int transformType);
// Placed by a position and a rotation (transform type 0: no scale).
void DrawMeshNowAt(Mesh& mesh, const ChannelAssigns& channels, const Vector3f& position,
                   const Quaternionf& rotation, int subMeshIndex);
// Placed by the caller's matrix (transform type 1: uniform scale).
void DrawMeshNowWithMatrix(Mesh& mesh, const ChannelAssigns& channels, const Matrix4x4f& matrix,
                           int subMeshIndex);
