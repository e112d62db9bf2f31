#pragma once
// TreeImposter: one render texture holding a row of cells, one per tree prototype, each showing the
// prototype drawn orthographically from the main camera's viewing direction. Distant trees are drawn as
// billboards with these pictures. The cells are drawn again whenever the camera turned by 0.1 degree or
// more, by a hidden camera of the imposter's own.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <vector>

class Camera;
class RenderTexture;

// The signed difference b - a wrapped into (-pi, pi].
float DeltaAngleRad(float a, float b);

// The imposter texture's width and one cell per prototype (normalised texture coordinates): each cell
// 256 x min(aspect, 1) texels wide with one texel free at each side, the width the power of two nearest
// the cells' total (the lower one on a tie), at most 2048.
struct ImposterLayout
{
    int width = 0;
    std::vector<Rectf> cells;
};
ImposterLayout LayoutImposterCells(const std::vector<TreeDatabase::Prototype>& prototypes);

// Whether a camera at these Euler angles (radians) looks another way than at the last drawing: pitch or
// yaw turned by 0.1 degree or more, or nothing drawn yet (infinite angles). A roll alone does not count.
bool ImposterViewChanged(float lastPitch, float lastYaw, const Vector3f& eulerRadians);

// The billboard factors for a camera pitch (radians): how much of the tree's height a billboard seen
// from above loses (0 level, 1 straight down) and how far it fades toward the top view (at least 0.1).
void BillboardParamsForPitch(float pitch, float& heightFactor, float& fade);

class TreeImposter
{
public:
    static constexpr int kCellHeight = 256;
    static constexpr int kMaxTextureWidth = 2048;

    // Lays out the cells and, where the device can render to textures with vertex programs, creates the
    // texture and the hidden camera.
    explicit TreeImposter(const TreeDatabase& database);
    ~TreeImposter();
    TreeImposter(const TreeImposter&) = delete;
    TreeImposter& operator=(const TreeImposter&) = delete;

    // Redraws every cell when the camera turned (pitch or yaw) by 0.1 degree or more since the last
    // drawing, or the device lost the texture.
    void UpdateImposters(const Camera& camera);
    void GetBillboardParams(float& heightFactor, float& fade) const;
    // The next update redraws every cell.
    void Invalidate();

    bool IsSupported() const { return m_Supported; }
    RenderTexture* GetTexture() const { return m_Texture; }
    const std::vector<Rectf>& GetCells() const { return m_Cells; }
    const Matrix4x4f& GetCameraToWorldMatrix() const { return m_CameraToWorld; }
    float GetLastPitch() const { return m_LastPitch; }
    float GetLastYaw() const { return m_LastYaw; }

private:
    void RenderPrototype(const Rectf& cell, const TreeDatabase::Prototype& prototype);

    const TreeDatabase& m_Database;
    std::vector<Rectf> m_Cells;
    Camera* m_Camera = nullptr;         // of a hidden game object; null when unsupported
    RenderTexture* m_Texture = nullptr; // null when unsupported
    bool m_Supported = false;
    float m_LastPitch;
    float m_LastYaw;
    Matrix4x4f m_CameraToWorld;
};
