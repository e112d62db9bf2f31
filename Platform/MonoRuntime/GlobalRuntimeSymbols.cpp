// Debian's runtime keeps its native helper library ("libmono-native.so", behind the framework's
// "System.Native" imports: number formatting, files, time zones) apart from the runtime: the helper
// leaves a few runtime entry points undefined and expects them in the process's global symbol scope,
// where they are when the runtime's own executable runs. The player loads this library privately
// (RTLD_LOCAL, so that no engine symbol is bound to it by accident), which leaves the runtime under it
// private too. This library therefore makes the runtime's symbols global once, as it is loaded.

#include <mono/jit/jit.h>

#include <dlfcn.h>

namespace
{
__attribute__((constructor)) void MakeRuntimeSymbolsGlobal()
{
    Dl_info information;
    if (dladdr(reinterpret_cast<void*>(&mono_jit_init_version), &information) == 0 ||
        information.dli_fname == nullptr)
        return;
    // The runtime is already loaded (it is a dependency of this library): this only widens its scope.
    // The reference taken here is never released, as the runtime is never unloaded.
    dlopen(information.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
}
} // namespace
