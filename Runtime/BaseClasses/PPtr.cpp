// The typed handle dereference: a stored reference that leads to an object of another class reads as
// null, so that no code ever takes, say, a shader for a mesh.
#include "Runtime/BaseClasses/PPtr.h"

#include "Runtime/Utilities/LogAssert.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace
{
// Wrong-class references are rare and come from the data, while their readers run every frame: each is
// reported once for each field and object it is met with.
bool FirstTimeSeen(const char* field, int instanceID)
{
    static std::mutex mutex;
    static std::set<std::pair<std::string, int>> reported;
    std::lock_guard<std::mutex> lock(mutex);
    return reported.emplace(field != nullptr ? field : "", instanceID).second;
}

void ReportWrongClass(const Object& found, int classID, const char* field)
{
    if (!FirstTimeSeen(field, found.GetInstanceID()))
        return;
    const std::string expected = Object::ClassIDToString(classID);
    const std::string what = found.GetClassName() + " \"" + found.GetName() + "\"";
    const std::string message =
        field != nullptr && field[0] != '\0'
            ? "The reference in " + std::string(field) + " leads to " + what + ", which is not of class " +
                  expected + ": it reads as null."
            : "A reference to class " + expected + " leads to " + what + ": it reads as null.";
    ErrorStringObject(message, found.GetInstanceID());
}
} // namespace

Object* PPtrToObjectOfClass(int instanceID, int classID, const char* field)
{
    Object* object = PPtrToObject(instanceID);
    if (object == nullptr || ClassDerivesFrom(object->GetClassID(), classID))
        return object;
    ReportWrongClass(*object, classID, field);
    return nullptr;
}
