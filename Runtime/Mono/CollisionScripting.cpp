/*
 * Builds the script-side Collision for one receiver of a collision record.
 * ConvertCollisionToScripting looks up the classes and fields, has ConvertContacts fill an array
 * of contact structs, then sets the fields of a new object. The record is stored from side A's
 * view; its flipped byte says that side B receives it, and every side-dependent value is swapped
 * or negated by that byte. Nothing is logged when a class or field is missing: the result is null.
 */
#include "Runtime/Mono/CollisionScripting.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstring>

namespace
{
// A value type's field offset counts from its boxed form, which starts with the object header (the
// vtable and the monitor).
const int kBoxedValueHeaderSize = 2 * int(sizeof(void*));

MonoClassField* FieldNamed(MonoClass* klass, const char* name)
{
    return mono_class_get_field_from_name(klass, name);
}

// The element's fields, as byte offsets into one array element.
struct ContactPointLayout
{
    int point, normal, thisCollider, otherCollider, elementSize;
};

// On false the layout may be only partly filled and must not be used.
bool GetContactPointLayout(MonoClass* contactPoint, ContactPointLayout& layout)
{
    MonoClassField* fields[] = {FieldNamed(contactPoint, "m_Point"), FieldNamed(contactPoint, "m_Normal"),
                                FieldNamed(contactPoint, "m_ThisCollider"),
                                FieldNamed(contactPoint, "m_OtherCollider")};
    int* offsets[] = {&layout.point, &layout.normal, &layout.thisCollider, &layout.otherCollider};
    // With 8-byte pointers the header takes 16 bytes: a field reported at offset 28 lies at byte
    // 12 of an array element.
    for (int i = 0; i < 4; ++i)
    {
        if (fields[i] == nullptr)
            return false;
        *offsets[i] = int(mono_field_get_offset(fields[i])) - kBoxedValueHeaderSize;
    }
    // The runtime's own stride is used, as it includes any padding between elements.
    layout.elementSize = mono_class_array_element_size(contactPoint);
    return true;
}

MonoArray* ConvertContacts(const Collision& collision, MonoClass* contactPoint)
{
    ContactPointLayout layout;
    if (!GetContactPointLayout(contactPoint, layout))
        return nullptr;
    const bool seenFromB = collision.flipped != 0;
    // A record without contacts gives an empty array, not null; null is kept for a missing field.
    MonoArray* array = mono_array_new(mono_domain_get(), contactPoint, collision.contacts.size());
    char* element = static_cast<char*>(GetScriptingArrayStart(array));
    for (const ContactPoint& contact : collision.contacts)
    {
        const Vector3f normal = seenFromB ? -contact.normal : contact.normal;
        std::memcpy(element + layout.point, &contact.point, sizeof(Vector3f));
        std::memcpy(element + layout.normal, &normal, sizeof(Vector3f));
        Collider* mine = seenFromB ? contact.otherCollider : contact.thisCollider;
        Collider* theirs = seenFromB ? contact.thisCollider : contact.otherCollider;
        // References stored through a raw address must be announced to the garbage collector,
        // hence the barrier. The two vectors above hold no references and are plain copies.
        mono_gc_wbarrier_set_arrayref(array, element + layout.thisCollider, ObjectToScriptingObject(mine));
        mono_gc_wbarrier_set_arrayref(array, element + layout.otherCollider, ObjectToScriptingObject(theirs));
        element += layout.elementSize;
    }
    return array;
}
} // namespace

MonoObject* ConvertCollisionToScripting(const Collision& collision)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    if (common.collision == nullptr || common.contactPoint == nullptr)
        return nullptr;
    MonoClassField* relativeVelocityField = FieldNamed(common.collision, "m_RelativeVelocity");
    MonoClassField* rigidbodyField = FieldNamed(common.collision, "m_Rigidbody");
    MonoClassField* colliderField = FieldNamed(common.collision, "m_Collider");
    MonoClassField* contactsField = FieldNamed(common.collision, "m_Contacts");
    if (relativeVelocityField == nullptr || rigidbodyField == nullptr || colliderField == nullptr ||
        contactsField == nullptr)
        return nullptr;
    // Made before the Collision object, so a contact struct with a missing field ends the
    // conversion early.
    MonoArray* contacts = ConvertContacts(collision, common.contactPoint);
    if (contacts == nullptr)
        return nullptr;

    const bool seenFromB = collision.flipped != 0;
    // If A moves at 5 along x and B rests, the record holds 5: A is given -5 and B is given 5.
    Vector3f relativeVelocity = seenFromB ? collision.relativeVelocity : -collision.relativeVelocity;
    MonoObject* result = ScriptingObjectNew(common.collision);
    // The runtime takes a struct value by its address, but a reference as the object pointer
    // itself.
    mono_field_set_value(result, relativeVelocityField, &relativeVelocity);
    mono_field_set_value(result, rigidbodyField,
                         ObjectToScriptingObject(seenFromB ? collision.rigidbodyA : collision.rigidbodyB));
    mono_field_set_value(result, colliderField,
                         ObjectToScriptingObject(seenFromB ? collision.colliderA : collision.colliderB));
    mono_field_set_value(result, contactsField, contacts);
    return result;
}
