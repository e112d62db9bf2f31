#pragma once
// MonoBehaviour: the component through which a game script lives on a game object (or, for scriptable
// objects, without one). It binds to a script asset, owns the script instance - the managed object
// that is also its wrapper - and turns the engine's behaviour lists and activation into calls of the
// script's methods: Awake once, OnEnable on each enabling, Start once before the first update (or at
// the next delayed-call pass), Update / LateUpdate / FixedUpdate, OnDisable on each disabling after
// Awake and OnDestroy once. Every call logs its exception and the behaviour goes on; after a call that
// may destroy the behaviour the instance is tested before anything else runs.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/IMGUI/GUIManager.h"

#include <memory>
#include <string>
#include <vector>

struct MonoObject;
struct MonoString;
struct ScriptingMethod;
class AudioCustomFilter;
class Coroutine;
class MonoScriptCache;
class RenderTexture;

class MonoBehaviour : public Behaviour, public GUIBehaviour
{
    REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);

    // Registers the handler through which engine messages reach the script's methods.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SmartReset() override;
    // The game object's name when attached, else the behaviour's own.
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool GetNeedsPerObjectTypeTree() const override { return true; }
    void WillDestroyComponent() override;
    void Deactivate(DeactivateOperation operation) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // The collision methods the script has (0x2 enter or exit, 0x1 stay); 0 without instance.
    UInt32 CalculateSupportedMessages() override;

    // Binds another script and builds its instance (the given one, or a new object of its class);
    // a behaviour in its lists leaves and rejoins them around the rebuild.
    void SetScript(const PPtr<MonoScript>& script, MonoObject* instance = nullptr);
    MonoScript* GetScript() const;
    // The script instance; null when there is none.
    MonoObject* GetInstance() const { return GetCachedScriptingObject(); }
    bool IsInstanceAlive() const;
    MonoClass* GetClass() const;
    int GetScriptType() const;
    ScriptingMethod* FindMethod(const char* name) const;
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    bool IsDestroying() const { return m_IsDestroying; }
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }

    // ---- calls into the script ----------------------------------------------------------------------
    // Without arguments (extra ones dropped), checked, exceptions logged; whether or not it is active.
    MonoObject* CallMethodInactive(ScriptingMethod* method);
    // Only while the game object exists and is active.
    void CallMethodIfActive(ScriptingMethod* method);
    // At most one argument of any type (see CallMethodWithOneArgument).
    MonoObject* CallMethod(ScriptingMethod* method, MonoObject* argument, MonoObject** exception);
    // The same, exceptions logged; an enumerator result starts a coroutine, which is returned.
    Coroutine* CallMethodWithCoroutine(ScriptingMethod* method, MonoObject* argument);

    // ---- the immediate-mode GUI (MonoBehaviourGUI.cpp) ----------------------------------------------------
    bool UsesGUILayout() const override { return m_UseGUILayout; }
    // OnGUI on the GUI state's current event inside the script-side begin and end of a GUI pass; true
    // when the event ended up used. False without an instance or OnGUI.
    bool DoGUI(int layoutMode, int secondMode) override;
    ObjectGUIState& GetObjectGUIState() override;

    // ---- rendering callbacks ---------------------------------------------------------------------------
    // For the render manager's render-object list: Start when due, then OnRenderObject while active.
    void CallOnRenderObject();
    // The camera's image filter: Start when due, then OnRenderImage with the two render textures.
    static void RenderImageFilter(Object* behaviour, RenderTexture* source, RenderTexture* destination);

    // ---- invoke ---------------------------------------------------------------------------------------
    // Calls the named method after time seconds, then every rate seconds (0: once). A rate that is
    // neither 0 nor above 0.00001 raises into the calling script. A null behaviour stands for ID 0.
    static void InvokeRepeating(MonoBehaviour* behaviour, MonoString* name, float time, float rate);
    static void CancelInvoke(MonoBehaviour* behaviour, MonoString* name);
    static void CancelInvokeAll(MonoBehaviour* behaviour);
    static bool IsInvoking(MonoBehaviour* behaviour, MonoString* name);
    static bool IsInvokingAll(MonoBehaviour* behaviour);

    // The coroutines running on this behaviour (Coroutine.h).
    std::vector<Coroutine*>& GetActiveCoroutines() { return m_ActiveCoroutines; }

    // ---- script audio filter ------------------------------------------------------------------------
    // The record of the script's OnAudioFilterRead; `create` makes a missing one. Null when the script
    // has no such method.
    AudioCustomFilter* GetAudioCustomFilter(bool create);
    ScriptingMethod* GetAudioFilterReadMethod() const;

    // Script-instance constructors running on this thread.
    static int GetMonoBehaviourInConstructor();

protected:
    ~MonoBehaviour() override;

private:
    void RebuildMonoInstance(MonoObject* instance);
    void ReleaseMonoInstance();
    bool ReportUnusableScript(MonoScript* script, int scriptType);
    ScriptingMethod* Method(int index) const;
    // The message path (MonoBehaviourMessages.cpp): the script's method of the message, with its argument.
    static void HandleNotifyMessage(void* receiver, int messageID, MessageData& data);
    static bool CanHandleMessage(void* receiver, int messageID, MessageData& data);
    void CallUpdateMethod(int index);
    // False when the script destroyed the behaviour (nothing of it may be touched then).
    bool CallStartNow();
    bool CallInactiveAndSurvive(ScriptingMethod* method);
    static void CallStartDelayed(Object* object, void* userData);
    void AddBehaviourToLists();
    void UnlinkFromLists();
    // On enabling: OnRenderImage joins the camera on the game object as an image filter, and the script
    // audio filter stops being bypassed. RemoveImageEffect takes the filter out again.
    void AddImageEffectAndAudioFilter();
    void RemoveImageEffect();

    PPtr<MonoScript> m_Script;
    std::string m_Name;                             // the name when there is no game object
    MonoScriptCache* m_ScriptCache;                 // one counted reference; null when none
    const std::vector<ScriptingMethod*>* m_Methods; // the cache's message method table; null without instance
    std::vector<Coroutine*> m_ActiveCoroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_RenderObjectNode; // in the render manager's list when the script has OnRenderObject
    std::unique_ptr<ObjectGUIState> m_ObjectGUIState; // the control IDs of OnGUI; made on first use
    std::unique_ptr<AudioCustomFilter> m_AudioCustomFilter;
    bool m_DidAwake;
    bool m_DidStart;
    bool m_UseGUILayout;
    bool m_IsDestroying;
};
