#pragma once
// The navigation module's script bindings live in the script-binding layer above it, which installs
// their registration here at start-up; the module's internal-call callback runs it.

typedef void (*NavigationBindingsRegistration)();

void SetNavigationBindingsRegistration(NavigationBindingsRegistration registration);

// Records the module (its classes and its bindings' registration) in the object model's module table.
void RegisterModule_Navigation();
