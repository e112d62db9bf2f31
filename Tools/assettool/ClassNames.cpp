/*
 * Turns class names into IDs through the runtime's class registry, and knows from a small fixed
 * table which fields of which classes hold such IDs.
 */
#include "Tools/assettool/ClassNames.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"

namespace
{
struct ClassIDField
{
    int classID;
    const char* fieldPath;
};

// A field missing here is treated as holding no class ID.
const ClassIDField kClassIDFields[] = {
    {ClassID(GameObject), "m_Component.first"},
    {ClassID(BuildSettings), "runtimeClassHashes.first"},
    {ClassID(AssetBundle), "m_ClassCompatibility.first"},
    {ClassID(AnimationClip), "m_FloatCurves.classID"},
};
} // namespace

int ClassIDForName(const std::string& name)
{
    const int classID = Object::StringToClassID(name);
    // A number alone is not enough: the ID must also have a registered class behind it.
    return classID >= 0 && Object::ClassIDToRTTI(classID) != nullptr ? classID : -1;
}

bool IsClassIDField(int classID, const std::string& fieldPath)
{
    for (const ClassIDField& field : kClassIDFields)
        if (field.classID == classID && fieldPath == field.fieldPath)
            return true;
    return false;
}
