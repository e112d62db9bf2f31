/*
 * Draws a mesh on the spot by borrowing the device's view and world matrices and handing them back
 * afterwards. Both placed variants only supply a matrix and a transform type; the device work is
 * in DrawMeshNow.
 */
#include "Runtime/Camera/Drawing/ImmediateMeshDrawing.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

void DrawMeshNow(Mesh& mesh, const ChannelAssigns& channels, const Matrix4x4f& matrix, int subMeshIndex,
                 int transformType)
{
    GfxDevice& device = GetGfxDevice();
    // Copied into locals because the calls below replace both matrices before they are restored.
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());

    RenderManager* renderManager = GetRenderManagerPtr();
    // Either the manager or its current camera may be null; the view matrix is then not touched.
    if (Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr)
        device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    device.SetWorldMatrixAndType(matrix.GetPtr(), transformType);
    // Only -1 selects the whole mesh, and a mesh with no sub-meshes then draws nothing. Other
    // values reach DrawMeshRaw unchanged.
    if (subMeshIndex == -1)
    {
        for (UInt32 index = 0; index < mesh.GetSubMeshCount(); ++index)
            DrawMeshRaw(channels, mesh, int(index));
    }
    else
        DrawMeshRaw(channels, mesh, subMeshIndex);

    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

void DrawMeshNowAt(Mesh& mesh, const ChannelAssigns& channels, const Vector3f& position,
                   const Quaternionf& rotation, int subMeshIndex)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshNow(mesh, channels, matrix, subMeshIndex, kNoScaleTransform);
}

void DrawMeshNowWithMatrix(Mesh& mesh, const ChannelAssigns& channels, const Matrix4x4f& matrix,
                           int subMeshIndex)
{
    DrawMeshNow(mesh, channels, matrix, subMeshIndex, kUniformScaleTransform);
}
