// RegisterAllClasses: records the class callbacks of every class of the player.
//
// One row per class, in class-ID order:
//   CLASS(Name)                      the class is built; its .cpp holds IMPLEMENT_CLASS...(Name)
//   PLACEHOLDER(Name, Base, kind)    a PlaceholderObject stands in until the class's subsystem exists
// Building a class turns its row from PLACEHOLDER into CLASS; nothing else here changes. The six
// navigation classes come from the navigation module (RegisterAllModuleClasses). The cameras' render
// loops sit above the camera class, so they are handed to it here, with the classes; so are the
// graphics calls level loading and the settings managers make, and the script host's calls of the
// script asset.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ModuleRegistration.h"
#include "Runtime/BaseClasses/PlaceholderCppBases.h"
#include "Runtime/Camera/Drawing/Flare.h"
#include "Runtime/Camera/Drawing/Halo.h"
#include "Runtime/Camera/Drawing/HaloManager.h"
#include "Runtime/Camera/Drawing/LensFlare.h"
#include "Runtime/Camera/Drawing/Projector.h"
#include "Runtime/Camera/Drawing/Skybox.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/RenderLoops/CameraRenderLoopHooks.h"
#include "Runtime/Dynamics/PlaceholderColliderBase.h"
#include "Runtime/Graphics/PlaceholderTextureBase.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoScriptHostHooks.h"
#include "Runtime/NavMesh/NavigationModule.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Registration/LoadingGraphicsHooks.h"
#include "Runtime/Renderer/PlaceholderRendererBase.h"
#include "Runtime/Shaders/Materials/Material.h"

// clang-format off
#define ENGINE_CLASS_LIST(CLASS, PLACEHOLDER) \
    CLASS(Object)                                                              \
    CLASS(GameObject)                                                          \
    CLASS(Component)                                                           \
    CLASS(LevelGameManager)                                                    \
    CLASS(Transform)                                                           \
    CLASS(TimeManager)                                                         \
    CLASS(GlobalGameManager)                                                   \
    CLASS(Behaviour)                                                           \
    CLASS(GameManager)                                                         \
    CLASS(AudioManager)                                                        \
    CLASS(ParticleAnimator)                                                    \
    CLASS(InputManager)                                                        \
    CLASS(EllipsoidParticleEmitter)                                            \
    CLASS(Pipeline)                                                            \
    CLASS(EditorExtension)                                                     \
    CLASS(Camera)                                                              \
    CLASS(Material)                                                            \
    CLASS(MeshRenderer)                                                        \
    CLASS(Renderer)                                                            \
    CLASS(ParticleRenderer)                                                    \
    CLASS(Texture)                                                             \
    CLASS(Texture2D)                                                           \
    CLASS(SceneSettings)                                                       \
    CLASS(RenderManager)                                                       \
    CLASS(MeshFilter)                                                          \
    CLASS(OcclusionPortal)                                                     \
    CLASS(Mesh)                                                                \
    CLASS(Skybox)                                                              \
    CLASS(QualitySettings)                                                     \
    CLASS(Shader)                                                              \
    CLASS(TextAsset)                                                           \
    CLASS(Rigidbody)                                                           \
    CLASS(PhysicsManager)                                                      \
    CLASS(Collider)                                                            \
    CLASS(Joint)                                                               \
    CLASS(HingeJoint)                                                          \
    CLASS(MeshCollider)                                                        \
    CLASS(BoxCollider)                                                         \
    CLASS(AnimationManager)                                                    \
    CLASS(ComputeShader)                                                       \
    CLASS(AnimationClip)                                                       \
    CLASS(ConstantForce)                                                       \
    CLASS(WorldParticleCollider)                                               \
    CLASS(TagManager)                                                          \
    CLASS(AudioListener)                                                       \
    CLASS(AudioSource)                                                         \
    CLASS(AudioClip)                                                           \
    CLASS(RenderTexture)                                                       \
    CLASS(MeshParticleEmitter)                                                 \
    CLASS(ParticleEmitter)                                                     \
    CLASS(Cubemap)                                                             \
    CLASS(Avatar)                                                              \
    CLASS(AnimatorController)                                                  \
    CLASS(GUILayer)                                                            \
    CLASS(RuntimeAnimatorController)                                           \
    CLASS(ScriptMapper)                                                        \
    CLASS(Animator)                                                            \
    CLASS(TrailRenderer)                                                       \
    CLASS(DelayedCallManager)                                                  \
    CLASS(TextMesh)                                                            \
    CLASS(RenderSettings)                                                      \
    CLASS(Light)                                                               \
    CLASS(CGProgram)                                                           \
    CLASS(Animation)                                                           \
    CLASS(MonoBehaviour)                                                       \
    CLASS(MonoScript)                                                          \
    CLASS(MonoManager)                                                         \
    CLASS(Texture3D)                                                           \
    CLASS(Projector)                                                           \
    CLASS(LineRenderer)                                                        \
    CLASS(Flare)                                                               \
    CLASS(Halo)                                                                \
    CLASS(LensFlare)                                                           \
    CLASS(FlareLayer)                                                          \
    CLASS(HaloLayer)                                                           \
    CLASS(HaloManager)                                                         \
    CLASS(Font)                                                                \
    CLASS(PlayerSettings)                                                      \
    CLASS(NamedObject)                                                         \
    CLASS(GUITexture)                                                          \
    CLASS(GUIText)                                                             \
    CLASS(GUIElement)                                                          \
    CLASS(PhysicMaterial)                                                      \
    CLASS(SphereCollider)                                                      \
    CLASS(CapsuleCollider)                                                     \
    CLASS(SkinnedMeshRenderer)                                                 \
    CLASS(FixedJoint)                                                          \
    CLASS(RaycastCollider)                                                     \
    CLASS(BuildSettings)                                                       \
    CLASS(AssetBundle)                                                         \
    CLASS(CharacterController)                                                 \
    CLASS(CharacterJoint)                                                      \
    CLASS(SpringJoint)                                                         \
    CLASS(WheelCollider)                                                       \
    CLASS(ResourceManager)                                                     \
    CLASS(NetworkView)                                                         \
    CLASS(NetworkManager)                                                      \
    CLASS(PreloadData)                                                         \
    CLASS(MovieTexture)                                                        \
    CLASS(ConfigurableJoint)                                                   \
    CLASS(TerrainCollider)                                                     \
    CLASS(MasterServerInterface)                                               \
    CLASS(TerrainData)                                                         \
    CLASS(LightmapSettings)                                                    \
    CLASS(WebCamTexture)                                                       \
    CLASS(InteractiveCloth)                                                    \
    CLASS(ClothRenderer)                                                       \
    CLASS(SkinnedCloth)                                                        \
    CLASS(AudioReverbFilter)                                                   \
    CLASS(AudioHighPassFilter)                                                 \
    CLASS(AudioChorusFilter)                                                   \
    CLASS(AudioReverbZone)                                                     \
    CLASS(AudioEchoFilter)                                                     \
    CLASS(AudioLowPassFilter)                                                  \
    CLASS(AudioDistortionFilter)                                               \
    CLASS(AudioBehaviour)                                                      \
    CLASS(AudioFilter)                                                         \
    CLASS(WindZone)                                                            \
    CLASS(Cloth)                                                               \
    CLASS(SubstanceArchive)                                                    \
    CLASS(ProceduralMaterial)                                                  \
    CLASS(ProceduralTexture)                                                   \
    CLASS(OcclusionArea)                                                       \
    CLASS(Tree)                                                                \
    CLASS(LightProbes)                                                         \
    CLASS(ParticleSystem)                                                      \
    CLASS(ParticleSystemRenderer)                                              \
    CLASS(LODGroup)                                                            \
    CLASS(Motion)                                                              \
    CLASS(LightProbeGroup)
// clang-format on

CLASS_LIST_DEFINE_REGISTRATIONS(ENGINE_CLASS_LIST)

void RegisterAllClasses()
{
    // Once per process: a program that starts its own object model and then the engine (tests,
    // benchmarks) would otherwise record every class twice, each with an error.
    static bool s_Registered = false;
    // A repeated call returns before anything is touched: the class ID limit, the module
    // registration and the three sets of hooks are left as the first call set them.
    // InitializeEngineNoGraphics has a flag of its own, but that one covers only calls made
    // through it; this one also covers a program that called RegisterAllClasses directly and
    // starts the engine afterwards. The flag is a plain bool without a lock, so the first call has
    // to be finished before another thread can make one.
    if (s_Registered)
        return;
    // Raised before the work rather than after it, so a call that comes back here while the rows
    // or the module are being recorded returns at once instead of starting the list again. It is
    // not lowered anywhere in this function, which means registration cannot be run a second time
    // in the same process, not even after the classes have been cleaned up. The limit set next
    // comes ahead of the rows and the module; a new class with an ID above the present highest
    // needs that limit raised along with its row.
    s_Registered = true;
    // One more than the highest class ID of the player (LightProbeGroup, 220).
    Object::SetMaximumClassID(kMaximumPlayerClassID);
    // The list is a macro that takes two other macros and applies one of them to each row.
    // CLASS_LIST_DEFINE_REGISTRATIONS receives the same list at file scope, so a single row serves
    // both uses and the two cannot drift apart. All rows are CLASS at present, and the second
    // argument is passed without being applied. When adding a row, end it with a backslash unless
    // it is the last one: without it the macro stops there and the remaining rows land at file
    // scope. A line comment inside the list would swallow the rows after it, because the lines are
    // joined before comments are removed.
    ENGINE_CLASS_LIST(CLASS_LIST_CALL_CLASS, CLASS_LIST_CALL_PLACEHOLDER)
    SetDefaultModuleRegistration(&RegisterModule_Navigation);
    // The navigation function has to be handed over first, as on the line before, because this
    // call is what makes use of it; swapped, the modules would be registered without it. Like the
    // rows above, this has to happen inside RegisterAllClasses: InitializeEngineNoGraphics calls
    // Object::InitializeAllClasses right after it returns, and classes recorded later would miss
    // that step. Navigation classes therefore need no row in the list, and adding one here would
    // record them twice.
    RegisterAllModuleClasses();
    // The hooks are installed behind the same flag as the classes, so each set is installed once
    // per process. They are in place when this function returns, which is before
    // InitializeEngineNoGraphics initialises the classes and well before InitializeEngineGraphics
    // makes a device. A program that uses only the class registration, such as a test, gets them
    // too without a call of its own.
    InstallCameraRenderLoops();
    // Safe to run this early in start-up because it only passes on the address of a constant
    // table; no device exists yet, and the device hook checks for one when it is called. Level
    // loading and the settings managers depend on this call to reach the graphics functions, so it
    // has to stay ahead of the first level load and of the quality settings being applied in
    // InitializeEngineGraphics.
    InstallLoadingGraphicsHooks();
    // Belongs here for the same reason as the two calls before it: the script host gets its way to
    // the script asset from this top layer, which knows both sides, and so needs no include of its
    // own. A further set of hooks of this kind goes beside these calls, inside the guarded part,
    // so that it too is ready before class initialisation starts.
    InstallMonoScriptHostHooks();
}
