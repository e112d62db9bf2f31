#pragma once
// The classes of the core-and-audio binding group, each in a file of its own, and what they share.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

// Each registers its classes' names; Export_ZeltaEngineAudio calls them in this order.
void RegisterLayerMaskBindings();
void RegisterAudioSettingsBindings(); // AudioSettings and AudioListener
// Also installs the feed through which the audio kit's threads call script-fed clips' readers.
void RegisterAudioClipBindings();
void RegisterMicrophoneBindings();
void RegisterAudioSourceBindings();
void RegisterAudioReverbZoneBindings();
void RegisterAudioFilterBindings();
void RegisterPlayerPrefsBindings();
void RegisterSystemInfoBindings();
void RegisterScriptableObjectBindings();
void RegisterResourcesBindings();
void RegisterAssetBundleBindings();
void RegisterProfilerBindings();
void RegisterReproductionBindings(); // ZeltaEngineInternal.Reproduction

// A property that scripts read and write through the component's own getter and setter.
template <class Component, class Value, Value (Component::*Get)() const>
Value GetAudioProperty(MonoObject* self)
{
    return (ResolveSelf<Component>(self).*Get)();
}

// Tells the script that `property` of the component kept its old value instead of `what` ("a negative
// value"): one warning, with the component as context.
void WarnOfRefusedAudioValue(const Object& component, const char* property, const char* what);
// A float a script gives an audio component: NaN and infinities are refused so, and the old value is kept.
// True when the value may be stored.
bool AcceptAudioValue(const Object& component, const char* property, float value);

// A property's script name, as a template argument.
template <size_t N> struct AudioPropertyName
{
    constexpr AudioPropertyName(const char (&text)[N]) { std::copy_n(text, N, name); }
    char name[N];
};

template <class Component, class Value, void (Component::*Set)(Value), AudioPropertyName Name>
void SetAudioProperty(MonoObject* self, Value value)
{
    Component& component = ResolveSelf<Component>(self);
    if constexpr (std::is_floating_point_v<Value>)
        if (!AcceptAudioValue(component, Name.name, value))
            return;
    (component.*Set)(value);
}

// A flag, which crosses as the runtime's one-byte boolean.
template <class Component, bool (Component::*Get)() const> ScriptingBool GetAudioFlag(MonoObject* self)
{
    return (ResolveSelf<Component>(self).*Get)();
}

template <class Component, void (Component::*Set)(bool)>
void SetAudioFlag(MonoObject* self, ScriptingBool value)
{
    (ResolveSelf<Component>(self).*Set)(ScriptingBoolIsTrue(value));
}

// The table rows of such a property: X(Class, Value, scriptName, Method) lists one, whose engine methods
// are GetMethod and SetMethod.
#define AUDIO_PROPERTY_NAMES(Class, Value, name, Method)                                                     \
    "ZeltaEngine." #Class "::get_" #name, "ZeltaEngine." #Class "::set_" #name,
#define AUDIO_PROPERTY_FUNCTIONS(Class, Value, name, Method)                                                 \
    BINDING_FUNCTION((GetAudioProperty<Class, Value, &Class::Get##Method>)),                                 \
        BINDING_FUNCTION((SetAudioProperty<Class, Value, &Class::Set##Method, #name>)),
#define AUDIO_FLAG_FUNCTIONS(Class, name, Method)                                                            \
    BINDING_FUNCTION((GetAudioFlag<Class, &Class::Get##Method>)),                                            \
        BINDING_FUNCTION((SetAudioFlag<Class, &Class::Set##Method>)),
