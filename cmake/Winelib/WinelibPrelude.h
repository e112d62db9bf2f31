#pragma once
// Included first into every file wineg++ compiles here (CMakeLists.txt). wineg++ defines _WIN32 and its
// kin for Wine's headers; the C++ library's <filesystem> and GoogleTest's headers would then take their
// Windows forms, which do not match the Linux libraries the program links against. So they are
// included once here with those macros off; their include guards keep them so afterwards.

#pragma push_macro("_WIN32")
#pragma push_macro("_WIN64")
#pragma push_macro("WIN32")
#pragma push_macro("WIN64")
#undef _WIN32
#undef _WIN64
#undef WIN32
#undef WIN64

#include <filesystem>
#if defined(ENGINE_WINELIB_TESTS)
#include <gtest/gtest.h>
#endif

#pragma pop_macro("WIN64")
#pragma pop_macro("WIN32")
#pragma pop_macro("_WIN64")
#pragma pop_macro("_WIN32")
