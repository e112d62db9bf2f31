# Helpers that keep every area's CMake short: an area library is the sources of its folders,
# its tests are the files of each folder's Tests/ subfolder.

# The standard headers nearly every source includes.
set(ENGINE_PRECOMPILED_STANDARD_HEADERS <algorithm> <cmath> <cstring> <map> <memory> <string> <vector>)

# engine_precompile_headers(TARGET <header>...): with clang, the target parses these headers once
# instead of once a batch (about a quarter of a sanitizer build's compile time). gcc's precompiled
# headers cost more to load than they save here, so gcc parses them as before; it also keeps every
# file honest about its own includes.
function(engine_precompile_headers name)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_precompile_headers(${name} PRIVATE ${ARGN})
    endif()
endfunction()

# engine_area_library(NAME FOLDERS <dir>... DEPENDS <target>...)
function(engine_area_library name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;DEPENDS" ${ARGN})
    set(sources)
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB folder_sources CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
        list(APPEND sources ${folder_sources})
    endforeach()
    if(NOT sources)
        # An area whose folders are still empty: keep the link graph whole.
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE engine_options ${ARG_DEPENDS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC engine_options ${ARG_DEPENDS})
    engine_precompile_headers(${name} ${ENGINE_PRECOMPILED_STANDARD_HEADERS})
endfunction()

# The executables labelled "concurrency": all the ThreadSanitizer build has to build.
add_custom_target(ConcurrencyTests)

# Each GoogleTest executable leaves its results (cases run and failed) in this folder, one XML file a
# CTest test; build.sh counts the cases from them.
set(ENGINE_TEST_RESULTS_FOLDER ${PROJECT_BINARY_DIR}/test-results)

# engine_area_tests(NAME FOLDER <dir> DEPENDS <target>... [LABELS <label>...] [ONE_PROCESS_PER_TEST])
# Builds <dir>/Tests/*.cpp into one GoogleTest executable registered with CTest. The label
# "concurrency" marks the executables that the ThreadSanitizer build runs too. CTest runs the
# executable whole (starting a process per case would cost more than most cases do); with
# ONE_PROCESS_PER_TEST each case is a CTest test of its own, in its own process.
function(engine_area_tests name)
    cmake_parse_arguments(ARG "ONE_PROCESS_PER_TEST" "FOLDER" "DEPENDS;LABELS" ${ARGN})
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/Tests/*.cpp)
    if(NOT test_sources)
        return()
    endif()
    # The ThreadSanitizer build only builds and runs the concurrency tests.
    if(ENGINE_SANITIZE_THREAD AND NOT "concurrency" IN_LIST ARG_LABELS)
        return()
    endif()
    add_executable(${name} ${test_sources})
    target_link_libraries(${name} PRIVATE engine_test_main ${ARG_DEPENDS} GTest::gtest Threads::Threads)
    # The tests' own code is checks and fixtures, not hot paths: optimising it lightly compiles it in
    # markedly less time, while the engine code under test keeps the build's optimisation.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
    engine_precompile_headers(${name} <gtest/gtest.h> ${ENGINE_PRECOMPILED_STANDARD_HEADERS})
    if("concurrency" IN_LIST ARG_LABELS)
        add_dependencies(ConcurrencyTests ${name})
    endif()
    if(ARG_ONE_PROCESS_PER_TEST)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                             XML_OUTPUT_DIR ${ENGINE_TEST_RESULTS_FOLDER}
                             PROPERTIES TIMEOUT 300 LABELS "${ARG_LABELS}")
    else()
        add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:${ENGINE_TEST_RESULTS_FOLDER}/${name}.xml)
        set_tests_properties(${name} PROPERTIES TIMEOUT 1200 LABELS "${ARG_LABELS}")
    endif()
endfunction()

# engine_fuzzer(NAME SOURCES <file>... DEPENDS <target>... [FEEDBACK <library>...])
# A libFuzzer target, built only with ENGINE_BUILD_FUZZERS and clang, into ${PROJECT_BINARY_DIR}/fuzzers
# where build.sh's fuzzing run finds it. FEEDBACK libraries are compiled for coverage feedback, so the
# fuzzer learns from the code under test and not only from its own file. A fuzzer that writes its own
# seed corpus does so when run with ENGINE_FUZZ_WRITE_SEEDS=<folder> and -runs=0.
function(engine_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;FEEDBACK" ${ARGN})
    if(NOT ENGINE_BUILD_FUZZERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        return()
    endif()
    foreach(library IN LISTS ARG_FEEDBACK)
        target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
endfunction()
