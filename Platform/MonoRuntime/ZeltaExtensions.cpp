// The engine's extensions of the runtime (all but the liveness calculation), on its public API.

#include "Platform/MonoRuntime/MonoRuntimeExports.h"

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>

#include <atomic>
#include <mutex>
#include <string>

namespace
{
std::atomic<mono_bool> s_SocketSecurityEnabled{1};
std::atomic<ZeltaUnhandledExceptionHandler> s_UnhandledExceptionHandler{nullptr};
std::once_flag s_UnhandledExceptionHookInstalled;
std::mutex s_HostNameMutex;
std::string s_EmbeddingHostName;

void ForwardUnhandledException(MonoObject* exception, void* /*userData*/)
{
    // One load into a local, so the null check and the call see the same pointer even if another
    // thread swaps the handler in between.
    ZeltaUnhandledExceptionHandler handler = s_UnhandledExceptionHandler.load();
    if (handler != nullptr)
        handler(exception);
}
} // namespace

void mono_zelta_socket_security_enabled_set(mono_bool enabled)
{
    s_SocketSecurityEnabled = enabled;
}

int mono_zelta_seh_handler(void* /*exceptionInformation*/)
{
    return 0;
}

void mono_zelta_set_unhandled_exception_handler(ZeltaUnhandledExceptionHandler handler)
{
    // Stored before the hook goes in, so an exception arriving right after installation finds the
    // handler. Later calls only swap this pointer; passing null leaves the hook installed but
    // makes it do nothing.
    s_UnhandledExceptionHandler = handler;
    std::call_once(s_UnhandledExceptionHookInstalled,
                   [] { mono_install_unhandled_exception_hook(ForwardUnhandledException, nullptr); });
}

void mono_zelta_set_embeddinghostname(const char* name)
{
    std::lock_guard<std::mutex> lock(s_HostNameMutex);
    // Null is kept as an empty name, since a std::string must not be assigned a null pointer.
    s_EmbeddingHostName = name != nullptr ? name : "";
}

mono_bool mono_zelta_class_is_interface(MonoClass* klass)
{
    return klass != nullptr && (mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0;
}

mono_bool mono_zelta_class_is_abstract(MonoClass* klass)
{
    // Interfaces carry the abstract flag in their metadata too, so they also answer true here.
    return klass != nullptr && (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}
