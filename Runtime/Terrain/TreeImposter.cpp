/*
 * Draws every tree prototype into its own cell of one shared texture and supplies the factors for
 * billboards that use it. The constructor fixes the cell layout from the prototypes present at
 * that time and creates the texture and a disabled camera. UpdateImposters compares the viewer's
 * angles with those of the last drawing, and on a change clears the texture and has
 * RenderPrototype fill the cells one by one. The stored pitch also feeds GetBillboardParams, so
 * the factors match the pictures in the texture rather than a newer view.
 */
#include "Runtime/Terrain/TreeImposter.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Drawing/ImmediateMeshDrawing.h"
#include "Runtime/Camera/Drawing/ShaderPassQuality.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Standalone rendering that binds the camera's target and leaves the device state to the caller.
constexpr int kImposterRenderFlags = kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState;
constexpr float kRedrawAngle = 0.001745329f; // 0.1 degree
const ColorRGBAf kImposterBackground(0.2f, 0.2f, 0.2f, 0.0f);

// The power of two nearest the value, the lower one when the value lies exactly between.
int ClosestPowerOfTwo(int value)
{
    // Starting at 1 keeps the result at least 1 even for a value of 0, and LayoutImposterCells
    // divides by it. For 300 the loop stops at 256, which is 44 away against 212 for 512, so 256
    // is returned.
    int lower = 1;
    while (lower * 2 <= value)
        lower *= 2;
    return value - lower < 2 * lower - value ? lower : 2 * lower;
}

float CellWidth(const TreeDatabase::Prototype& prototype)
{
    // A tree wider than it is tall gets a square cell; RenderPrototype applies the same cap to the
    // camera's aspect so that the picture is not stretched.
    return float(TreeImposter::kCellHeight) * std::min(prototype.treeAspectRatio, 1.0f);
}

float SmoothStep01(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

float DeltaAngleRad(float a, float b)
{
    constexpr float kTwoPi = 6.2831854820251465f;
    constexpr float kPi = 3.1415927410125732f;
    float d = b - a;
    // Subtracting whole turns with floor brings the difference into one positive turn, whatever
    // its sign. From 6.2 to 0.1 the raw -6.1 becomes about 0.18, the short way across zero.
    d -= std::floor(d / kTwoPi) * kTwoPi;
    if (d > kPi)
        d -= kTwoPi;
    return d;
}

ImposterLayout LayoutImposterCells(const std::vector<TreeDatabase::Prototype>& prototypes)
{
    float total = 0.0f;
    for (const TreeDatabase::Prototype& prototype : prototypes)
        total += CellWidth(prototype) + 1.0f;
    ImposterLayout layout;
    // Aspects of 0.5 and 1 total 128 + 1 + 256 + 1 = 386 texels, which rounds to a width of 512;
    // the cells then take 0.25 and 0.5 of it before their margins.
    layout.width = std::min(ClosestPowerOfTwo(int(total + 0.5f)), TreeImposter::kMaxTextureWidth);
    const float texel = 1.0f / float(layout.width);
    float cursor = 0.0f;
    for (const TreeDatabase::Prototype& prototype : prototypes)
    {
        const float width = CellWidth(prototype) / float(layout.width);
        // The margin of one texel on each side keeps filtered sampling at a cell's edge from
        // picking up the neighbouring tree.
        layout.cells.emplace_back(cursor + texel, 0.0f, width - 2.0f * texel, 1.0f);
        cursor += width;
    }
    return layout;
}

void BillboardParamsForPitch(float pitch, float& heightFactor, float& fade)
{
    float degrees = pitch * 0.5f / kPI * 360.0f;
    // The fade depends on the angle's size, so a pitch of 350 degrees has to count as -10; left as
    // it is, it would fade fully.
    if (degrees > 90.0f)
        degrees -= 360.0f;
    heightFactor = 1.0f - std::cos(degrees / 360.0f * kTwoPI);
    // The fade starts at 40 degrees and is complete at 90: 65 degrees gives 0.5, while 45 gives
    // 0.028, which the floor below raises to 0.1.
    fade = std::fabs(degrees) >= 40.0f ? SmoothStep01((std::fabs(degrees) - 40.0f) / 50.0f) : 0.0f;
    fade = std::max(fade, 0.1f);
}

// Keeps a reference to the database, which must outlive the imposter. The infinite angles mean
// that nothing has been drawn yet.
TreeImposter::TreeImposter(const TreeDatabase& database)
    : m_Database(database), m_LastPitch(std::numeric_limits<float>::infinity()),
      m_LastYaw(std::numeric_limits<float>::infinity())
{
    m_CameraToWorld.SetIdentity();
    m_Supported = RenderTexture::IsEnabled() && GetGraphicsCaps().hasVertexPrograms;
    // Stopping here leaves the cells empty and the camera and texture null; UpdateImposters
    // returns early in that state and the destructor checks both pointers.
    if (!m_Supported)
        return;
    ImposterLayout layout = LayoutImposterCells(database.GetPrototypes());
    m_Cells = std::move(layout.cells);

    m_Texture = Object::Produce<RenderTexture>();
    m_Texture->Reset();
    m_Texture->SetHideFlags(Object::kDontSave);
    m_Texture->SetWidth(layout.width);
    m_Texture->SetHeight(kCellHeight);
    m_Texture->SetColorFormat(kRTFormatARGB32);
    m_Texture->SetDepthFormat(1);
    m_Texture->SetName("Tree Imposter Texture");
    m_Texture->SetMipMap(true);
    m_Texture->SetMipMapBias(-1.0f);
    m_Texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    GameObject& holder =
        CreateGameObjectWithHideFlags("Imposter Camera", true, Object::kHideAndDontSave, {"Transform", "Camera"});
    m_Camera = holder.QueryComponent<Camera>();
    m_Camera->SetTargetTexture(m_Texture);
    m_Camera->SetClearFlags(Camera::kSolidColor);
    m_Camera->SetBackgroundColor(kImposterBackground);
    m_Camera->SetOrthographic(true);
    // No scene object passes this mask, so the camera contributes only its clear, viewport and
    // matrices; RenderPrototype issues the tree draws itself.
    m_Camera->SetCullingMask(0);
    // Drawn only on demand, never by the render loop.
    m_Camera->SetEnabled(false);
}

TreeImposter::~TreeImposter()
{
    // The camera goes first because the texture is still its target.
    if (m_Camera != nullptr)
        DestroyObjectHighLevel(&m_Camera->GetGameObject());
    if (m_Texture != nullptr)
        DestroyObjectHighLevel(m_Texture);
}

bool ImposterViewChanged(float lastPitch, float lastYaw, const Vector3f& eulerRadians)
{
    // This test is needed because an infinite angle turns the difference into NaN, and NaN >=
    // kRedrawAngle is false, so the first drawing would never happen.
    if (!std::isfinite(lastPitch) || !std::isfinite(lastYaw))
        return true;
    // The angles compared are those of the last drawing, not of the last frame, so a slow turn
    // adds up until it reaches the limit.
    return std::fabs(DeltaAngleRad(lastPitch, eulerRadians.x)) >= kRedrawAngle ||
           std::fabs(DeltaAngleRad(lastYaw, eulerRadians.y)) >= kRedrawAngle;
}

void TreeImposter::GetBillboardParams(float& heightFactor, float& fade) const
{
    // Call this only after an update has drawn: until then the stored pitch is infinite and the
    // height factor comes out as NaN.
    BillboardParamsForPitch(m_LastPitch, heightFactor, fade);
}

void TreeImposter::Invalidate()
{
    m_LastPitch = std::numeric_limits<float>::infinity();
    m_LastYaw = std::numeric_limits<float>::infinity();
}

void TreeImposter::UpdateImposters(const Camera& camera)
{
    if (!m_Supported)
        return;
    const Vector3f euler = QuaternionToEuler(camera.GetGameObject().GetComponent<Transform>().GetRotation());
    // A texture the device lost is drawn again whatever the view.
    if (m_Texture->IsCreated() && !ImposterViewChanged(m_LastPitch, m_LastYaw, euler))
        return;
    m_LastPitch = euler.x;
    m_LastYaw = euler.y;
    Transform& transform = m_Camera->GetGameObject().GetComponent<Transform>();
    // Converts radians to degrees and leaves out the roll, so the trees stand upright in their
    // cells however the viewer tilts.
    transform.SetLocalEulerAngles(Vector3f(euler.x, euler.y, 0.0f) * 57.2957763671875f);
    // Taken after the rotation is set. RenderPrototype later moves the camera but does not turn
    // it, so the matrix's axes hold for every cell.
    m_CameraToWorld = m_Camera->GetCameraToWorldMatrix();

    RenderManager& renderManager = GetRenderManager();
    Camera* previous = renderManager.GetCurrentCamera();
    // With culling mask 0 this only clears the whole texture.
    m_Camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    // RenderPrototype leaves the camera on kDontClear with a cell as its viewport, so both are set
    // back before each full clear.
    m_Camera->SetClearFlags(Camera::kSolidColor);
    m_Camera->StandaloneRender(kImposterRenderFlags, nullptr, EngineString());
    const std::vector<TreeDatabase::Prototype>& prototypes = m_Database.GetPrototypes();
    // The cells date from construction while the prototypes may have been rebuilt since, hence the
    // check against both sizes.
    for (size_t i = 0; i < prototypes.size() && i < m_Cells.size(); ++i)
        RenderPrototype(m_Cells[i], prototypes[i]);
    // Without a camera before there is nothing to give the device back to.
    if (previous != nullptr)
        previous->MakeCurrentAndSetupRender();
}

void TreeImposter::RenderPrototype(const Rectf& cell, const TreeDatabase::Prototype& prototype)
{
    if (prototype.imposterMaterials.empty())
        return;
    Mesh* mesh = prototype.mesh;
    Transform& transform = m_Camera->GetGameObject().GetComponent<Transform>();
    // Backwards along the view axis from the tree's middle, far enough to see it whole.
    const Vector3f middle(0.0f, prototype.treeVisibleHeight - prototype.treeHeight * 0.5f, 0.0f);
    // With a height of 10, a visible height of 9 and a width of 3.8, the middle is at y = 4 and
    // the camera stands 27.6 back. The projection is orthographic, so the distance does not change
    // the tree's size in the picture.
    transform.SetPosition(middle + transform.TransformDirection(Vector3f(
                                       0.0f, 0.0f, -2.0f * (prototype.treeWidth + prototype.treeHeight))));
    m_Camera->SetClearFlags(Camera::kDontClear);
    m_Camera->SetNormalizedViewportRect(cell);
    m_Camera->SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    // This is half the view's height. For width 3.8 and height 10 it is 5, and the aspect of 0.38
    // makes the half width 1.9, so the tree just fits.
    m_Camera->SetOrthographicSize(std::max(prototype.treeWidth, prototype.treeHeight) * 0.5f);
    // Draws no tree yet: it binds the target, viewport and matrices, and the flags leave them in
    // place for the mesh draws below.
    m_Camera->StandaloneRender(kImposterRenderFlags, nullptr, EngineString());
    if (mesh == nullptr)
        return;

    Matrix4x4f identity;
    identity.SetIdentity();
    // Prototype::Set sizes the colour and cutoff lists together with the materials, so k is valid
    // in all of them.
    for (size_t k = 0; k < prototype.imposterMaterials.size(); ++k)
    {
        Material* material = prototype.imposterMaterials[k];
        if (material == nullptr || material->GetShader() == nullptr)
            continue;
        material->SetColor(MakeFastPropertyName("_Color"), prototype.originalMaterialColors[k]);
        material->SetFloat(MakeFastPropertyName("_HalfOverCutoff"), prototype.inverseAlphaCutoff[k]);
        // The identity matrix keeps any bending out of the picture, which is reused until the view
        // changes.
        material->SetMatrix(MakeFastPropertyName("_TerrainEngineBendTree"), identity.GetPtr());
        const int subShader = material->GetShader()->GetActiveSubShaderIndex();
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            if (!IsShaderPassAllowed(pass, *material))
                continue;
            if (const ChannelAssigns* channels = material->SetPass(pass, subShader, true))
                DrawMeshNowAt(*mesh, *channels, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), int(k));
        }
    }
}
