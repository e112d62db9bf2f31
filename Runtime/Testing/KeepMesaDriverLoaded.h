#pragma once
// Keeps Mesa's driver loaded to the end of the process. Terminating the last display unloads it, and
// the few blocks it keeps past the end of its screen would then stand in an unloaded, unnamed module
// that no leak suppression can match, in this process and in every child it forks later. Loaded, they
// are named by the driver and suppressed with the other system libraries' leaks. Call it while a
// display is initialized.

#include <cstring>
#include <dlfcn.h>
#include <link.h>

inline void KeepMesaDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*)
        {
            const size_t length = std::strlen(info->dlpi_name);
            if (length > 7 && std::strcmp(info->dlpi_name + length - 7, "_dri.so") == 0)
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
            return 0;
        },
        nullptr);
}
