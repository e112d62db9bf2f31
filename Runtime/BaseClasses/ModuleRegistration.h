#pragma once
// Modules: subsystems that register their own classes and script bindings instead of appearing in
// the central lists. The player has one, navigation.

typedef void (*ModuleRegistrationCallback)();

struct ModuleRegistrationInfo
{
    ModuleRegistrationCallback registerClassesCallback; // records the module's class callbacks; may be null
    ModuleRegistrationCallback registerInternalCallsCallback; // registers its script bindings; may be null
};

// Appends a copy to the module table (10 entries); a module beyond them is refused with an error.
void RegisterModuleInfo(ModuleRegistrationInfo& info);
// Fills the table with the default modules when nothing was registered yet, then calls every
// module's class callback in table order. The last step of RegisterAllClasses.
void RegisterAllModuleClasses();
// The same lazy step, then every module's internal-call callback in table order.
void RegisterAllModuleInternalCalls();

// Registers the player's own modules (navigation) into an empty table. The modules sit above the
// object model, so the class list and the script host install it, whichever a program starts first;
// without it an empty table stays empty.
void SetDefaultModuleRegistration(ModuleRegistrationCallback registerDefaultModules);
