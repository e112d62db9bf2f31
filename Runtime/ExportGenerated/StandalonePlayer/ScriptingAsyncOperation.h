#pragma once
// The managed AsyncOperation handed to scripts: made without running a constructor, its first field
// holding the engine operation, whose caller's reference the wrapper takes over.

class AsyncOperation;
struct MonoClass;
struct MonoObject;

// Null for a null operation.
MonoObject* CreateScriptingAsyncOperation(AsyncOperation* operation);
// The same as an object of a class derived from AsyncOperation.
MonoObject* CreateScriptingAsyncOperationOfClass(AsyncOperation* operation, MonoClass* klass);
