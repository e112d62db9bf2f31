#pragma once
// Calls from the engine into managed code. An invocation carries the method, the object it runs on,
// up to ten arguments of five kinds, the engine object a logged exception names, and whether a raised
// exception is logged; Check tests the fit before the call. No managed exception ever crosses into
// engine code: it is logged or handed to the caller.

#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>

class Object;
struct MonoClass;
struct MonoMethod;
struct MonoObject;

class ScriptingArguments
{
public:
    enum Kind
    {
        kBoolean = 0,
        kInteger = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4
    };
    enum
    {
        kMaxArguments = 10
    };

    void Clear() { m_Count = 0; }
    // Each answers false, logging the refusal, for an eleventh argument.
    bool AddBoolean(bool value);
    bool AddInt(int value);
    bool AddFloat(float value);
    bool AddString(const char* text);
    bool AddObject(MonoObject* object);

    int GetCount() const { return m_Count; }
    // What the runtime receives: value slots for kinds 0 to 2, the objects themselves otherwise.
    void** GetPointers() { return m_Pointers; }
    // Drops the arguments the method does not take.
    void AdjustToMethod(const ScriptingMethod* method);
    // The count equals the method's parameter count and every object argument is of its parameter's
    // class or a derived one.
    bool MatchesMethod(const ScriptingMethod* method) const;

private:
    bool Add(Kind kind, UInt32 value, void* object);

    UInt32 m_Values[kMaxArguments];
    void* m_Pointers[kMaxArguments];
    int m_Kinds[kMaxArguments];
    int m_Count = 0;
};

class ScriptingInvocationNoArgs
{
public:
    explicit ScriptingInvocationNoArgs(ScriptingMethod* method = nullptr) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    // ---- virtual operations, in slot order -----------------------------------------------------------
    // The method's result, or null with the exception stored (and logged when logException is set).
    virtual MonoObject* InvokeWithException(MonoObject** exception);
    // A method, and an object exactly for instance methods.
    virtual bool Check();

    ScriptingMethod* method;
    MonoObject* object = nullptr;      // what the method runs on; null for static methods
    Object* logContext = nullptr;      // named by a logged exception
    MonoClass* classContext = nullptr; // the script's class, for callers that need it
    bool logException = true;

protected:
    MonoObject* InvokeWithPointers(void** arguments, MonoObject** exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    explicit ScriptingInvocation(ScriptingMethod* method = nullptr) : ScriptingInvocationNoArgs(method) {}
    // The method by namespace, class and name (flags 0); null when missing.
    ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName);

    MonoObject* InvokeWithException(MonoObject** exception) override;
    bool Check() override;

    // The result, the exception dropped (logged when the flag is on).
    MonoObject* Invoke();
    // Null when the check fails.
    MonoObject* InvokeChecked();
    // False when an exception was raised, else the boxed Boolean result.
    bool InvokeBool(MonoObject** exception);

    ScriptingArguments arguments;
};

// mono_runtime_invoke of the record's method.
MonoObject* InvokeScriptingMethod(ScriptingMethod* method, MonoObject* object, ScriptingArguments& arguments,
                                  MonoObject** exception);
// Null, with "Thread is not attached to scripting runtime" logged, on a thread the runtime does not know.
MonoObject* InvokeMethodOnAttachedThread(MonoMethod* method, void* object, void** arguments,
                                         MonoObject** exception);
// A static method of an engine namespace by class and name; a missing class is logged.
MonoObject* CallStaticMethod(MonoMethod* method, void** arguments, MonoObject** exception);
MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments,
                                   MonoObject** exception);

// Calls a method of the script instance with at most one argument of any type: numbers convert
// between Int32, Single and Double, classes and value types pass when they fit, and anything else goes
// through the engine assembly's late-bound call. A method that needs more than the argument given is
// refused with an error naming the script's class (context: contextInstanceID).
MonoObject* CallMethodWithOneArgument(MonoObject* instance, ScriptingMethod* method, MonoObject* argument,
                                      const char* className, int contextInstanceID, MonoObject** exception);
