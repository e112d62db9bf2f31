#include "Runtime/ExportGenerated/StandalonePlayer/ComponentShortcuts.h"

#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
struct ShortcutClass
{
    int classID;
    bool exact; // the component's class must be this one, not a derived one
};

const ShortcutClass kShortcutClasses[kComponentShortcutCount] = {
    {4, true},     // transform
    {54, false},   // rigidbody
    {20, true},    // camera
    {108, true},   // light
    {111, true},   // animation
    {75, false},   // constantForce
    {25, false},   // renderer
    {82, false},   // audio
    {132, false},  // guiText
    {148, false},  // networkView
    {133, false},  // guiElement
    {131, false},  // guiTexture
    {56, false},   // collider
    {59, false},   // hingeJoint
    {88, false},   // particleEmitter
    {198, false},  // particleSystem
};
} // namespace

MonoObject* QueryComponentShortcut(Zelta::GameObject& gameObject, ComponentShortcut shortcut)
{
    const ShortcutClass& entry = kShortcutClasses[shortcut];
    Component* component = entry.exact ? gameObject.QueryComponentExactTypeImplementation(entry.classID)
                                       : gameObject.QueryComponentImplementation(entry.classID);
    return ObjectToScriptingObject(component);
}
