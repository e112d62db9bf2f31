/*
 * Packs native values for the Mono runtime, runs managed methods, and logs the exceptions they
 * raise or hands them back. A ScriptingInvocation gathers arguments as pointers to its own value
 * slots or to managed objects; Check compares them with the method's signature, and the invoke
 * functions pass them to InvokeMethodOnAttachedThread, which refuses threads the runtime does not
 * know. CallMethodWithOneArgument is a separate path for one boxed argument: a direct call when
 * the value can be made to fit, a late-bound one otherwise. A null result can mean a void method,
 * a refusal or an exception.
 */
#include "Runtime/Mono/ScriptingInvocation.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingTypeCodes.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
const int kNotAttachedLogMode = 0x40001;

int TypeCodeOfClass(MonoClass* klass)
{
    return mono_type_get_type(mono_class_get_type(klass));
}

MonoClass* FirstParameterClass(const ScriptingMethod* method, int& typeCode)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(signature, &iterator);
    typeCode = mono_type_get_type(type);
    return mono_class_from_mono_type(type);
}

// The number's value as the wanted primitive, boxed; the argument itself when it has that type; null
// when no conversion exists (only Int32, Single and Double convert).
MonoObject* ConvertBoxedNumber(MonoObject* argument, int wanted)
{
    const int have = TypeCodeOfClass(mono_object_get_class(argument));
    if (have == wanted)
        return argument;
    if (have != kScriptingTypeInt32 && have != kScriptingTypeSingle && have != kScriptingTypeDouble)
        return nullptr;
    const void* data = mono_object_unbox(argument);
    // Going through double loses nothing, since each Int32 and Single value fits it exactly; only
    // the final cast can change the number. Int32 16777217 wanted as Single becomes 16777216, and
    // Double -2.9 wanted as Int32 becomes -2.
    const double value = have == kScriptingTypeInt32    ? *static_cast<const SInt32*>(data)
                         : have == kScriptingTypeSingle ? *static_cast<const float*>(data)
                                                        : *static_cast<const double*>(data);
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    switch (wanted)
    {
    case kScriptingTypeInt32:
    {
        SInt32 converted = SInt32(value); // toward zero
        return mono_value_box(mono_domain_get(), common.int32, &converted);
    }
    case kScriptingTypeSingle:
    {
        float converted = float(value);
        return mono_value_box(mono_domain_get(), common.floatSingle, &converted);
    }
    case kScriptingTypeDouble:
    {
        double converted = value;
        return mono_value_box(mono_domain_get(), common.floatDouble, &converted);
    }
    default:
        return nullptr;
    }
}

// The argument as the parameter wants it (unboxed contents or the object), or null when only the
// late-bound call can make it fit.
void* PrepareArgument(MonoObject* argument, MonoClass* parameter, int typeCode)
{
    MonoClass* argumentClass = mono_object_get_class(argument);
    // The range 2 to 13 also covers primitives that ScriptingTypeCode does not list. Those pass
    // only when the argument has the very same code, because ConvertBoxedNumber has no conversion
    // to them.
    if (typeCode >= kScriptingTypeBoolean && typeCode <= kScriptingTypeDouble)
    {
        MonoObject* converted = ConvertBoxedNumber(argument, typeCode);
        return converted != nullptr ? mono_object_unbox(converted) : nullptr;
    }
    switch (typeCode)
    {
    case kScriptingTypeValueType:
        return argumentClass == parameter ? mono_object_unbox(argument) : nullptr;
    case kScriptingTypeClass:
        // The 0 leaves interfaces out of the test: an argument that merely implements an interface
        // parameter gets null here and takes the late-bound call.
        return argumentClass == parameter || mono_class_is_subclass_of(argumentClass, parameter, 0) ? argument
                                                                                                    : nullptr;
    case kScriptingTypeString:
        return TypeCodeOfClass(argumentClass) == kScriptingTypeString ? argument : nullptr;
    case kScriptingTypeObject:
        return argument;
    default:
        return nullptr;
    }
}
} // namespace

// ---- arguments ------------------------------------------------------------------------------------------

bool ScriptingArguments::Add(Kind kind, UInt32 value, void* object)
{
    if (m_Count == kMaxArguments)
    {
        ErrorString(
            Format("A managed call takes at most %d arguments; the argument is refused", int(kMaxArguments)));
        return false;
    }
    m_Values[m_Count] = value;
    m_Kinds[m_Count] = kind;
    // Kinds 0 to 2 point at their own value slot. Strings and objects keep their pointer even when
    // it is null, so a null object reaches the method as a null reference and not as the address
    // of a slot. The slot addresses lie inside this object and hold only while it stays in place.
    m_Pointers[m_Count] = object != nullptr || kind >= kString ? object : &m_Values[m_Count];
    ++m_Count;
    return true;
}

bool ScriptingArguments::AddBoolean(bool value)
{
    return Add(kBoolean, value ? 1 : 0, nullptr);
}

bool ScriptingArguments::AddInt(int value)
{
    return Add(kInteger, UInt32(value), nullptr);
}

bool ScriptingArguments::AddFloat(float value)
{
    // Copies the bit pattern instead of converting the number: 1.0f is stored as 0x3F800000, and
    // the runtime reads those four bytes back as a Single.
    UInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return Add(kFloat, bits, nullptr);
}

bool ScriptingArguments::AddString(const char* text)
{
    return Add(kString, 0, ScriptingStringNew(text));
}

bool ScriptingArguments::AddObject(MonoObject* object)
{
    return Add(kObject, 0, object);
}

void ScriptingArguments::AdjustToMethod(const ScriptingMethod* method)
{
    const int parameters = ScriptingMethodGetParamCount(method);
    // Only shortens the list, from the end: three arguments for a method with one parameter leave
    // the first. Too few stay too few, and MatchesMethod then refuses them.
    if (m_Count > parameters)
        m_Count = parameters;
}

bool ScriptingArguments::MatchesMethod(const ScriptingMethod* method) const
{
    if (m_Count != ScriptingMethodGetParamCount(method))
        return false;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    void* iterator = nullptr;
    for (int i = 0; i < m_Count; ++i)
    {
        // The iterator has to move on for each argument, also for those skipped below, or later
        // objects would be compared with the wrong parameter.
        MonoClass* parameter = mono_class_from_mono_type(mono_signature_get_params(signature, &iterator));
        // Only objects are compared by class; the caller answers for numbers, Booleans and strings
        // matching their parameters.
        if (m_Kinds[i] != kObject)
            continue;
        // A null object fits any reference parameter.
        if (m_Pointers[i] == nullptr)
            continue;
        MonoClass* argument = mono_object_get_class(static_cast<MonoObject*>(m_Pointers[i]));
        if (argument != parameter && !mono_class_is_subclass_of(argument, parameter, 0))
            return false;
    }
    return true;
}

// ---- invocations ----------------------------------------------------------------------------------------

MonoObject* ScriptingInvocationNoArgs::InvokeWithPointers(void** arguments, MonoObject** exception)
{
    *exception = nullptr;
    // On an unattached thread this gives null and leaves the exception null too, so the caller
    // sees a null result with no exception to explain it.
    MonoObject* result = InvokeMethodOnAttachedThread(method->monoMethod, object, arguments, exception);
    if (*exception == nullptr)
        return result;
    if (logException)
        LogScriptingException(*exception, logContext != nullptr ? logContext->GetInstanceID() : 0);
    return nullptr;
}

MonoObject* ScriptingInvocationNoArgs::InvokeWithException(MonoObject** exception)
{
    return InvokeWithPointers(nullptr, exception);
}

bool ScriptingInvocationNoArgs::Check()
{
    const int context = logContext != nullptr ? logContext->GetInstanceID() : 0;
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    if (method->isInstance && object == nullptr)
    {
        ErrorStringObject(Format("Failed to call instance function %s because the no object was provided",
                                 ScriptingMethodGetName(method)),
                          context);
        return false;
    }
    if (!method->isInstance && object != nullptr)
    {
        ErrorStringObject(Format("Failed to call static function %s because an object was provided",
                                 ScriptingMethodGetName(method)),
                          context);
        return false;
    }
    return true;
}

// An unknown name leaves method null. Check reports that, while Invoke goes straight to
// method->monoMethod, so a name that may be missing belongs with InvokeChecked.
ScriptingInvocation::ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName)
    : ScriptingInvocationNoArgs(
          GetMonoManager().GetMethodRegistry().GetMethodByName(nameSpace, className, methodName))
{
}

MonoObject* ScriptingInvocation::InvokeWithException(MonoObject** exception)
{
    return InvokeWithPointers(arguments.GetPointers(), exception);
}

bool ScriptingInvocation::Check()
{
    // The base test comes first because MatchesMethod reads the method's signature and needs a
    // non-null method. Arguments that do not match give false without a log entry, unlike the
    // failures of the base test.
    return ScriptingInvocationNoArgs::Check() && arguments.MatchesMethod(method);
}

MonoObject* ScriptingInvocation::Invoke()
{
    MonoObject* exception = nullptr;
    return InvokeWithException(&exception);
}

MonoObject* ScriptingInvocation::InvokeChecked()
{
    return Check() ? Invoke() : nullptr;
}

bool ScriptingInvocation::InvokeBool(MonoObject** exception)
{
    MonoObject* result = InvokeWithException(exception);
    // Unboxing needs an object, so a null result without an exception, as from an unattached
    // thread, also counts as false.
    if (*exception != nullptr || result == nullptr)
        return false;
    return *static_cast<mono_bool*>(mono_object_unbox(result)) != 0;
}

MonoObject* InvokeScriptingMethod(ScriptingMethod* method, MonoObject* object, ScriptingArguments& arguments,
                                  MonoObject** exception)
{
    return mono_runtime_invoke(method->monoMethod, object, arguments.GetPointers(), exception);
}

MonoObject* InvokeMethodOnAttachedThread(MonoMethod* method, void* object, void** arguments,
                                         MonoObject** exception)
{
    // A thread the runtime does not know has no domain; asking it for its thread would end the process.
    if (mono_domain_get() == nullptr || mono_thread_current() == nullptr)
    {
        DebugStringToFile("Thread is not attached to scripting runtime", 0, "", 0, kNotAttachedLogMode);
        return nullptr;
    }
    // Runs exactly the given method: the runtime does no virtual dispatch here, so a caller that
    // wants an override has to pass the override itself.
    return mono_runtime_invoke(method, object, arguments, exception);
}

MonoObject* CallStaticMethod(MonoMethod* method, void** arguments, MonoObject** exception)
{
    *exception = nullptr;
    MonoObject* result = InvokeMethodOnAttachedThread(method, nullptr, arguments, exception);
    if (*exception != nullptr)
    {
        LogScriptingException(*exception, 0);
        return nullptr;
    }
    return result;
}

MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments,
                                   MonoObject** exception)
{
    // When nothing is found, *exception keeps whatever the caller put there, because only
    // CallStaticMethod resets it. Set it to null before the call if it is tested afterwards.
    MonoMethod* method = FindMethodInEngineNamespaces(className, methodName);
    if (method == nullptr)
    {
        ErrorString(
            Format("Couldn't call method %s because the class %s couldn't be found.", methodName, className));
        return nullptr;
    }
    return CallStaticMethod(method, arguments, exception);
}

MonoObject* CallMethodWithOneArgument(MonoObject* instance, ScriptingMethod* method, MonoObject* argument,
                                      const char* className, int contextInstanceID, MonoObject** exception)
{
    *exception = nullptr;
    const int parameters = ScriptingMethodGetParamCount(method);
    if (parameters == 0)
        return InvokeMethodOnAttachedThread(method->monoMethod, instance, nullptr, exception);
    if (parameters == 1 && argument != nullptr)
    {
        int typeCode = 0;
        MonoClass* parameter = FirstParameterClass(method, typeCode);
        // Null means that the argument does not fit directly, never that a null was passed, since
        // this branch requires a non-null argument.
        if (void* prepared = PrepareArgument(argument, parameter, typeCode))
        {
            void* arguments[] = {prepared};
            return InvokeMethodOnAttachedThread(method->monoMethod, instance, arguments, exception);
        }
        ScriptingMethod* invokeMember = GetMonoManager().GetCommonClasses().invokeMember;
        if (invokeMember == nullptr)
            return nullptr;
        // The late-bound method runs without an object, so the script instance travels as its
        // first argument, followed by the name of the method wanted and the argument, still boxed.
        void* arguments[] = {instance, ScriptingStringNew(ScriptingMethodGetName(method)), argument};
        return InvokeMethodOnAttachedThread(invokeMember->monoMethod, nullptr, arguments, exception);
    }
    // Two cases arrive here: a method with two or more parameters, and a method with one parameter
    // but no argument to give it. Nothing has been called, and *exception is null.
    const char* name = ScriptingMethodGetName(method);
    std::string text = Format("Failed to call function %s of class %s\n", name, className).c_str();
    text +=
        argument != nullptr
            ? Format("Calling function %s with 1 parameter but the function requires %d.", name, parameters)
                  .c_str()
            : Format("Calling function %s with no parameters but the function requires %d.", name, parameters)
                  .c_str();
    ErrorStringObject(text, contextInstanceID);
    return nullptr;
}
