# Build switches shared by every target of the engine.

option(ENGINE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ENGINE_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
# The engine replaces the global operator new/delete with its labelled allocators. Under the
# sanitizers the C run time's allocator must stay visible to them, so the replacement is off there.
if(ENGINE_SANITIZE OR ENGINE_SANITIZE_THREAD)
    set(ENGINE_OVERRIDE_GLOBAL_NEW_DEFAULT OFF)
else()
    set(ENGINE_OVERRIDE_GLOBAL_NEW_DEFAULT ON)
endif()
option(ENGINE_OVERRIDE_GLOBAL_NEW "Route the global operator new/delete through the memory manager"
       ${ENGINE_OVERRIDE_GLOBAL_NEW_DEFAULT})
option(ENGINE_BUILD_BENCHMARKS "Build the Google Benchmark executables" ON)
option(ENGINE_BUILD_FUZZERS "Build the libFuzzer targets (needs clang)" OFF)

# Jumbo builds: each target compiles its sources in batches, so the engine's headers are parsed once a
# batch instead of once a file. Parsing them is about half of a batch's compile time, so batches are
# large: 32 files cost markedly less CPU than 8 (most targets are one batch), at some loss of build
# parallelism. A name defined in two files of one target (anonymous namespaces too) clashes.
option(ENGINE_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(CMAKE_UNITY_BUILD ${ENGINE_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)

# lld links the test executables several times faster than the default linker. Each link runs on one
# thread: the build links many executables at once anyway, and lld's own threads cost about a fifth more
# CPU time for the same link.
find_program(ENGINE_LLD_PROGRAM ld.lld)
# The linked programs' debug sections are compressed (zlib): a third of a release test executable and
# a tenth of a sanitizer one, so gigabytes less disk over the build folders, for a few tenths of a
# CPU-second a link. Debuggers and the sanitizers' symbolizer read them as they are.
if(ENGINE_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld LINKER:--threads=1 LINKER:--compress-debug-sections=zlib)
endif()

# Tests run their Python helpers with the system's own interpreter: it has the packages build.sh
# installs, and it starts at once, where a version manager's shim on PATH costs a second of CPU a start.
find_program(ENGINE_TEST_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT ENGINE_TEST_PYTHON)
    set(ENGINE_TEST_PYTHON python3)
endif()

# The area libraries are thin archives: they name their objects instead of holding a second copy of
# them, which saves the build folders several hundred megabytes of disk (the sanitizer build's archives
# alone are over 300 MB) and the copying. Linkers read them as they read full ones.
foreach(language C CXX)
    set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# The Direct3D 9 and 11 devices are compiled with Wine's wineg++ and tested as Winelib programs
# (cmake/EngineWinelib.cmake): a shared object that Wine's loader runs, into which the engine's static
# libraries link. So the release build compiles everything position-independent, without semantic
# interposition (calls inside the engine stay direct, as in an executable). Its libraries may come from
# gcc or clang: wineg++ drives gcc, and both compilers share the C++ ABI and libstdc++. The sanitizer
# builds have no Winelib program: Wine's loader and the sanitizers' run times do not mix.
if(NOT ENGINE_SANITIZE AND NOT ENGINE_SANITIZE_THREAD)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_options(-fno-semantic-interposition)
    # Debian puts the Winelib tools beside wine64, off PATH.
    set(ENGINE_WINE_FOLDERS /usr/lib/wine /usr/lib64/wine /usr/lib/x86_64-linux-gnu/wine)
    find_program(ENGINE_WINEGXX wineg++ PATHS ${ENGINE_WINE_FOLDERS})
    find_program(ENGINE_WINE64 wine64 PATHS ${ENGINE_WINE_FOLDERS})
    find_program(ENGINE_WINESERVER wineserver PATHS ${ENGINE_WINE_FOLDERS})
    find_program(ENGINE_XVFB Xvfb)
    find_path(ENGINE_WINE_D3D9_HEADER_FOLDER d3d9.h PATHS /usr/include/wine/wine/windows
              /usr/include/wine/windows NO_DEFAULT_PATH)
    if(ENGINE_WINEGXX AND ENGINE_WINE64 AND ENGINE_WINESERVER AND ENGINE_XVFB AND ENGINE_WINE_D3D9_HEADER_FOLDER)
        set(ENGINE_WINELIB ON)
    else()
        message(STATUS "Wine's development tools are missing: the Direct3D device programs are not built")
    endif()
endif()

add_library(engine_options INTERFACE)
target_compile_options(engine_options INTERFACE -Wall -Wextra -Werror=return-type -fno-strict-aliasing)
# Log lines name their source file relative to the tree ("Runtime/Utilities/LogAssert.cpp"), the same
# on every machine that builds it.
target_compile_options(engine_options INTERFACE -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(ENGINE_UNITY_BUILD)
    # A batch's files are included, so a test fixture in a file's anonymous namespace would warn.
    target_compile_options(engine_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()
target_include_directories(engine_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(engine_options INTERFACE
    $<$<BOOL:${ENGINE_OVERRIDE_GLOBAL_NEW}>:ENGINE_OVERRIDE_GLOBAL_NEW=1>
    $<$<BOOL:${ENGINE_SANITIZE}>:ENGINE_SANITIZE=1>
    $<$<BOOL:${ENGINE_SANITIZE_THREAD}>:ENGINE_SANITIZE_THREAD=1>)
if(ENGINE_SANITIZE)
    target_compile_options(engine_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                    -fno-sanitize-recover=undefined)
    target_link_options(engine_options INTERFACE -fsanitize=address,undefined)
    # The sanitizers' metadata (a descriptor per global, a source location per checked operation) holds
    # over a million pointers; a position-independent executable has the loader relocate each of them
    # at every start, most of a tool's or player's start-up CPU under this build. Linked at a fixed
    # address they are resolved once, at link time. The release build stays position-independent.
    target_link_options(engine_options INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
    # The leak check's suppressions, one file with a reason for each, built into every executable as
    # the sanitizer's default suppressions: they hold however the program is started.
    set(leak_suppressions ${PROJECT_SOURCE_DIR}/cmake/LeakSuppressions.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${leak_suppressions})
    file(READ ${leak_suppressions} leak_suppressions_text)
    # The leak check's own default options go with them. It finds the thread-local blocks of libraries
    # loaded at run time by watching __tls_get_addr and guessing each block's bounds from a header this
    # glibc does not write: a block that starts 16 bytes into a page has the guess read garbage, and the
    # check then scans a made-up range and dies at exit ("Tracer caught signal 11", exit code 1, after
    # a player that ran well). Elsewhere the guess gives up and scans nothing, so not watching loses
    # nothing.
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/LeakSuppressions.cpp @ONLY CONTENT
"// Made by the build from cmake/LeakSuppressions.txt and cmake/EngineOptions.cmake.
extern \"C\" const char* __lsan_default_suppressions()
{
    return R\"suppressions(@leak_suppressions_text@)suppressions\";
}

extern \"C\" const char* __lsan_default_options()
{
    return \"intercept_tls_get_addr=0\";
}
")
    add_library(engine_leak_suppressions OBJECT ${PROJECT_BINARY_DIR}/LeakSuppressions.cpp)
    target_link_libraries(engine_options INTERFACE
                          $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:$<TARGET_OBJECTS:engine_leak_suppressions>>)
endif()
if(ENGINE_SANITIZE_THREAD)
    target_compile_options(engine_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(engine_options INTERFACE -fsanitize=thread)
endif()
