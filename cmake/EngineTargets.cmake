# Helpers that keep every area's CMake short: an area library is the sources of its folders,
# its tests are the files of each folder's Tests/ subfolder.

# The standard headers nearly every source includes.
set(ENGINE_PRECOMPILED_STANDARD_HEADERS <algorithm> <cmath> <cstring> <map> <memory> <string> <vector>)
# What a test executable precompiles: GoogleTest and those.
set(ENGINE_PRECOMPILED_TEST_HEADERS <gtest/gtest.h> ${ENGINE_PRECOMPILED_STANDARD_HEADERS})
# The tests' own code is checks and fixtures, not hot paths: unoptimised, it compiles in about a third
# of the CPU time that even -O1 takes (the release build's test executables: about 300 CPU-seconds less),
# while the engine code under test keeps the build's optimisation. The sanitizer builds run the same
# test code unoptimised too.
set(ENGINE_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release>:-O0>)

# engine_precompiled_headers_target(NAME HEADERS <header>... LINK <target>... [OPTIONS <option>...])
# A target that only precompiles HEADERS, with the flags that linking LINK and OPTIONS give, for the
# targets of those same flags to reuse: the headers are compiled once a build instead of once a target.
function(engine_precompiled_headers_target name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LINK;OPTIONS" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// Only precompiles its target's headers.\n")
    endif()
    add_library(${name} OBJECT ${source})
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
    target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# With clang, every area library reuses one precompiled header of the standard headers and every test
# executable one of GoogleTest and the standard headers: they are compiled once a build instead of once
# a target (about 3 s of CPU a library and 6 s a test executable in the sanitizer build). gcc's
# precompiled headers cost as much to load as they save here (measured on the release build's tests),
# so gcc parses the headers as before; it also keeps every file honest about its own includes.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    engine_precompiled_headers_target(engine_library_headers HEADERS ${ENGINE_PRECOMPILED_STANDARD_HEADERS}
                                      LINK engine_options)
    # Compiled as the executables that reuse it are: a position-independent build makes them PIE, where
    # this library's objects would be PIC, and clang refuses a precompiled header of the other kind.
    engine_precompiled_headers_target(engine_test_headers HEADERS ${ENGINE_PRECOMPILED_TEST_HEADERS}
                                      LINK engine_options GTest::gtest OPTIONS ${ENGINE_TEST_COMPILE_OPTIONS})
    if(CMAKE_POSITION_INDEPENDENT_CODE)
        target_compile_options(engine_test_headers PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    endif()
endif()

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
    if(TARGET engine_library_headers)
        target_precompile_headers(${name} REUSE_FROM engine_library_headers)
    endif()
endfunction()

# The executables labelled "concurrency": all the ThreadSanitizer build has to build.
add_custom_target(ConcurrencyTests)

# Each GoogleTest executable leaves its results (cases run and failed) in this folder, one XML file a
# CTest test; build.sh counts the cases from them.
set(ENGINE_TEST_RESULTS_FOLDER ${PROJECT_BINARY_DIR}/test-results)

# engine_area_tests(NAME FOLDER <dir> DEPENDS <target>... [LABELS <label>...]
#                   [ONE_PROCESS_PER_TEST | OWN_PROCESS_CASES <gtest filter> | THREAD_SANITIZER_CASES <gtest filter>])
# Builds <dir>/Tests/*.cpp into one GoogleTest executable registered with CTest. The label
# "concurrency" marks the executables that the ThreadSanitizer build runs too. CTest runs the
# executable whole (starting a process per case would cost more than most cases do); with
# ONE_PROCESS_PER_TEST each case is a CTest test of its own, in its own process; with
# OWN_PROCESS_CASES only the cases the filter names are, and one more process runs all the others.
# THREAD_SANITIZER_CASES: the ThreadSanitizer build runs only the cases the filter names, those whose
# code under test runs threads of ours; the others still run in the release and sanitizer builds.
function(engine_area_tests name)
    cmake_parse_arguments(ARG "ONE_PROCESS_PER_TEST" "FOLDER;OWN_PROCESS_CASES;THREAD_SANITIZER_CASES" "DEPENDS;LABELS"
                          ${ARGN})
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
    target_compile_options(${name} PRIVATE ${ENGINE_TEST_COMPILE_OPTIONS})
    if(TARGET engine_test_headers)
        target_precompile_headers(${name} REUSE_FROM engine_test_headers)
    endif()
    if("concurrency" IN_LIST ARG_LABELS)
        add_dependencies(ConcurrencyTests ${name})
    endif()
    if(ARG_ONE_PROCESS_PER_TEST)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                             XML_OUTPUT_DIR ${ENGINE_TEST_RESULTS_FOLDER}
                             PROPERTIES TIMEOUT 300 LABELS "${ARG_LABELS}")
    else()
        set(filter)
        if(ARG_OWN_PROCESS_CASES)
            gtest_discover_tests(${name} TEST_FILTER ${ARG_OWN_PROCESS_CASES} DISCOVERY_MODE PRE_TEST
                                 DISCOVERY_TIMEOUT 60 XML_OUTPUT_DIR ${ENGINE_TEST_RESULTS_FOLDER}
                                 PROPERTIES TIMEOUT 300 LABELS "${ARG_LABELS}")
            set(filter --gtest_filter=-${ARG_OWN_PROCESS_CASES})
        elseif(ARG_THREAD_SANITIZER_CASES AND ENGINE_SANITIZE_THREAD)
            set(filter --gtest_filter=${ARG_THREAD_SANITIZER_CASES})
        endif()
        add_test(NAME ${name} COMMAND ${name} ${filter} --gtest_output=xml:${ENGINE_TEST_RESULTS_FOLDER}/${name}.xml)
        set_tests_properties(${name} PROPERTIES TIMEOUT 1200 LABELS "${ARG_LABELS}")
    endif()
endfunction()

# Every libFuzzer target is linked into one executable, ${PROJECT_BINARY_DIR}/fuzzers/EngineFuzzers: one
# sanitizer link of the engine's libraries instead of one per fuzzer (about 130 MB and 8 s of link CPU
# each). fuzzers/<NAME> is a symbolic link to it for every fuzzer, and the executable runs the fuzzer
# named by the name it was started under (Runtime/Testing/FuzzTargetDispatch.cpp). Built only with
# ENGINE_BUILD_FUZZERS and clang.
if(ENGINE_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(EngineFuzzers ${PROJECT_SOURCE_DIR}/Runtime/Testing/FuzzTargetDispatch.cpp)
    target_link_libraries(EngineFuzzers PRIVATE engine_options)
    target_compile_options(EngineFuzzers PRIVATE -fsanitize=fuzzer)
    target_link_options(EngineFuzzers PRIVATE -fsanitize=fuzzer)
    # Not a jumbo build: the fuzzers' files each define file-local names of their own (WriteSeeds,
    # TestOneInput, ...) that would clash in one batch.
    set_target_properties(EngineFuzzers PROPERTIES UNITY_BUILD OFF
                                                   RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
    # The links are made once every fuzzer has been added; a link command may only be attached to the
    # executable in the directory that made it, this one.
    cmake_language(DEFER CALL engine_link_fuzzer_names)
endif()

# engine_fuzzer(NAME SOURCES <file>... DEPENDS <target>... [FEEDBACK <library>...]
#               [DEFINITIONS <definition>...])
# A libFuzzer target, added to EngineFuzzers and run as ${PROJECT_BINARY_DIR}/fuzzers/NAME, where
# build.sh's fuzzing run finds it. Its sources register their functions under NAME
# (Runtime/Testing/FuzzTargetRegistry.h); DEFINITIONS are compiled into those sources alone. FEEDBACK
# libraries are compiled for coverage feedback, so the fuzzer learns from the code under test and not
# only from its own file. A fuzzer that writes its own seed corpus does so when run with
# ENGINE_FUZZ_WRITE_SEEDS=<folder> and -runs=0.
function(engine_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;FEEDBACK;DEFINITIONS" ${ARGN})
    if(NOT TARGET EngineFuzzers)
        return()
    endif()
    # The coverage instrumentation is one of the flags a precompiled header must share, so the FEEDBACK
    # libraries reuse one of their own.
    if(NOT TARGET engine_feedback_library_headers)
        engine_precompiled_headers_target(engine_feedback_library_headers
                                          HEADERS ${ENGINE_PRECOMPILED_STANDARD_HEADERS} LINK engine_options
                                          OPTIONS -fsanitize=fuzzer-no-link)
    endif()
    foreach(library IN LISTS ARG_FEEDBACK)
        target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
        set_property(TARGET ${library} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM engine_feedback_library_headers)
        add_dependencies(${library} engine_feedback_library_headers)
    endforeach()
    # Compiled into the executable itself, not through a library: the linker would leave out the files
    # whose only use is their registration object.
    set(sources)
    foreach(source IN LISTS ARG_SOURCES)
        cmake_path(ABSOLUTE_PATH source NORMALIZE)
        list(APPEND sources ${source})
    endforeach()
    target_sources(EngineFuzzers PRIVATE ${sources})
    if(ARG_DEFINITIONS)
        set_property(SOURCE ${sources} TARGET_DIRECTORY EngineFuzzers APPEND
                     PROPERTY COMPILE_DEFINITIONS ${ARG_DEFINITIONS})
    endif()
    target_link_libraries(EngineFuzzers PRIVATE ${ARG_DEPENDS})
    set_property(TARGET EngineFuzzers APPEND PROPERTY ENGINE_FUZZER_NAMES ${name})
endfunction()

# Links fuzzers/<NAME> to EngineFuzzers for every fuzzer, each time it is linked; a file left there by
# an older build, when each fuzzer was an executable of its own, is replaced.
function(engine_link_fuzzer_names)
    get_property(names TARGET EngineFuzzers PROPERTY ENGINE_FUZZER_NAMES)
    set(commands)
    foreach(name IN LISTS names)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E create_symlink EngineFuzzers
             ${PROJECT_BINARY_DIR}/fuzzers/${name})
    endforeach()
    add_custom_command(TARGET EngineFuzzers POST_BUILD ${commands} VERBATIM)
endfunction()
