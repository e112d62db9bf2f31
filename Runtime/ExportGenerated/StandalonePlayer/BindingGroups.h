#pragma once
// The binding groups of the engine assembly and the fixed order in which they are registered with the
// managed runtime. A group's export function is in <Class>Bindings.cpp where the group binds its classes
// itself, and in <Group>BindingGroup.cpp where each of its classes has a <Class>Bindings.cpp of its own.

#include <cstddef>

struct MonoObject;

// Each registers its group's names with the runtime.
void Export_ZeltaEngineMath();
void Export_ZeltaEngineAsyncOperation();
void Export_ZeltaEngineObject();
void Export_ZeltaEngineComponent();
void Export_ZeltaEngineGameObject();
void Export_ZeltaEngineMonoBehaviour();
void Export_ZeltaEngineBehaviour();
void Export_ZeltaEngineTransform();
void Export_ZeltaEngineDebug();
void Export_ZeltaEngineDisplay();
void Export_ZeltaEngineTime();
void Export_ZeltaEngineRandom();
void Export_ZeltaEngineInput();
void Export_ZeltaEngineApplication();
void Export_ZeltaEngineWebCamTexture();
// Also installs the feed through which the audio kit's threads call script-fed clips' readers.
void Export_ZeltaEngineAudio();
void Export_ZeltaEngineAnimation();
void Export_ZeltaEngineAnimator();
void Export_ZeltaEngineAvatar();
// Also installs the maker of the character controller's hit objects.
void Export_ZeltaEnginePhysics();
void Export_ZeltaEngineGraphics();
void Export_ZeltaEngineLODGroup();
void Export_ZeltaEngineGradient();
void Export_ZeltaEngineGizmos();
void Export_ZeltaEngineLightProbeGroup();
void Export_ZeltaEngineCursor();
void Export_ZeltaEngineTextAsset();
void Export_ZeltaEngineTerrain();
void Export_ZeltaEngineParticles();
void Export_ZeltaEngineCamera();
void Export_ZeltaEngineComputeShader();
void Export_ZeltaEngineLight();
// Also installs the calls through which GUI windows hold script objects and run their functions.
void Export_ZeltaEngineGUI();
void Export_ZeltaEngineGUIStyle();
void Export_ZeltaEngineGUIElements();
void Export_ZeltaEngineText();
void Export_ZeltaEngineWWW();
void Export_ZeltaEngineProceduralMaterial();
void Export_ZeltaEngineNetwork(); // Network, NetworkPlayer, NetworkViewID, NetworkView, Ping, MasterServer

// One function behind two names: DontDestroyOnLoad of Object and of Application.
void Object_CUSTOM_DontDestroyOnLoad(MonoObject* target);

struct BindingGroup
{
    const char* name;         // the group's name (its export function's), for diagnostics
    void (*exportFunction)(); // registers the group
};

// Registers every group in order.
void RegisterBindingGroups();
