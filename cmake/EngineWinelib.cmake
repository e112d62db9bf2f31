# engine_winelib_device(LIBRARY PROGRAM DEPENDS lib...): a Direct3D device compiled with Wine's wineg++
# against Wine's Direct3D headers, and its Winelib test program PROGRAM.exe.so, which tests it on Wine's
# Direct3D (wined3d over Mesa). Called from the device's folder: LIBRARY is made of that folder's *.cpp,
# PROGRAM of its Tests/*.cpp. Built by the release build only (ENGINE_WINELIB); the Winelib player links
# the devices, the Linux player none of them. The program runs all its cases in one wine64 process, on an
# X server of its own, in the Wine prefix the build folder shares between every such program.

# What wineg++ compiles every Winelib file with beside the engine's options: the prelude first, and gcc's
# jumbo-build warning off. engine_options turns that warning off by the engine's compiler, and wineg++
# drives gcc even where clang compiles the engine.
set(ENGINE_WINELIB_COMPILE_OPTIONS -include ${PROJECT_SOURCE_DIR}/cmake/Winelib/WinelibPrelude.h
                                   -Wno-subobject-linkage)

# engine_winelib_library(LIBRARY [SOURCES file...] DEPENDS lib...): a static library compiled with wineg++
# against Wine's headers, of the given sources or else of the calling folder's *.cpp, for the Winelib
# programs to share.
function(engine_winelib_library library)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
    set(winelib_folder ${PROJECT_SOURCE_DIR}/cmake/Winelib)
    set(sources ${arg_SOURCES})
    if(NOT sources)
        file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    add_library(${library} STATIC ${sources})
    target_link_libraries(${library} PUBLIC engine_options ${arg_DEPENDS})
    # Wine's headers define min and max unless told not to, and much of windows.h is not needed.
    target_compile_definitions(${library} PUBLIC NOMINMAX WIN32_LEAN_AND_MEAN)
    target_compile_options(${library} PUBLIC ${ENGINE_WINELIB_COMPILE_OPTIONS})
    set_target_properties(${library} PROPERTIES
        CXX_COMPILER_LAUNCHER "${winelib_folder}/WinelibCompiler.sh;${ENGINE_WINEGXX}")
endfunction()

function(engine_winelib_device library program)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
    set(source_folder ${CMAKE_CURRENT_SOURCE_DIR})
    engine_winelib_library(${library} DEPENDS ${arg_DEPENDS})

    file(GLOB test_sources CONFIGURE_DEPENDS ${source_folder}/Tests/*.cpp)
    engine_winelib_program(${program} SOURCES ${test_sources} DEPENDS ${library})
endfunction()

# engine_winelib_link(PROGRAM [NAME name]): the executable target PROGRAM becomes a Winelib program
# PROGRAM.exe.so (NAME.exe.so when given), its own sources compiled with wineg++, run by wine64.
function(engine_winelib_link program)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME" "")
    set(name ${program})
    if(arg_NAME)
        set(name ${arg_NAME})
    endif()
    set(winelib_folder ${PROJECT_SOURCE_DIR}/cmake/Winelib)
    set(launcher ${winelib_folder}/WinelibCompiler.sh ${ENGINE_WINEGXX})
    target_compile_options(${program} PRIVATE ${ENGINE_WINELIB_COMPILE_OPTIONS})
    target_compile_definitions(${program} PRIVATE NOMINMAX WIN32_LEAN_AND_MEAN)
    # GDI reads the X server's screen back for the tests.
    target_link_libraries(${program} PRIVATE Threads::Threads -lgdi32)
    # The program is a shared object: position-independent code, not an executable's.
    target_compile_options(${program} PRIVATE -fPIC)
    # It links with GNU ld, the linker wineg++ drives (the engine's lld option is dropped), and carries its
    # own C++ run time instead of sharing the one other libraries in the Wine process load. A console
    # program; its static libraries' symbols stay inside it (the engine's operator new and the C++ run
    # time must not stand in for those of the libraries Wine loads into the same process, Mesa's).
    set_property(TARGET ${program} PROPERTY LINK_OPTIONS "")
    target_link_options(${program} PRIVATE -mconsole -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL
                        -Wl,--version-script=${winelib_folder}/WinelibExports.map)
    set_target_properties(${program} PROPERTIES
        OUTPUT_NAME ${name}.exe.so
        POSITION_INDEPENDENT_CODE OFF
        CXX_COMPILER_LAUNCHER "${launcher}"
        CXX_LINKER_LAUNCHER "${launcher}")
endfunction()

# engine_winelib_program(PROGRAM SOURCES file... DEPENDS lib... [FIXTURES_REQUIRED name...] [RUNS suite...]):
# a Winelib test program PROGRAM.exe.so of the given sources (compiled with wineg++), linked with the
# libraries (compiled with the engine's compiler or with wineg++), run by CTest under wine64 like the
# devices' programs: the same script, the same prefix, one program at a time. With RUNS, each named test
# suite runs in a process of its own, as a CTest test of the suite's name (for programs whose cases need a
# fresh process each, such as one engine start per device set-up); without, one test runs them all.
function(engine_winelib_program program)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS;FIXTURES_REQUIRED;RUNS")
    set(winelib_folder ${PROJECT_SOURCE_DIR}/cmake/Winelib)

    add_executable(${program} ${arg_SOURCES})
    target_link_libraries(${program} PRIVATE engine_test_main ${arg_DEPENDS} GTest::gtest)
    target_compile_options(${program} PRIVATE ${ENGINE_TEST_COMPILE_OPTIONS})
    target_compile_definitions(${program} PRIVATE ENGINE_WINELIB_TESTS)
    engine_winelib_link(${program})

    # The prefix's wineserver outlives each program briefly for the next one. The programs take turns:
    # one prefix has one desktop, on the X server of the program that started it.
    set(runs ${program})
    if(arg_RUNS)
        set(runs ${arg_RUNS})
    endif()
    foreach(run ${runs})
        set(filter "")
        if(arg_RUNS)
            set(filter --gtest_filter=${run}.*)
        endif()
        add_test(NAME ${run}
                 COMMAND ${winelib_folder}/RunUnderWine.sh ${ENGINE_WINE64} ${ENGINE_WINESERVER} ${ENGINE_XVFB}
                         ${PROJECT_BINARY_DIR}/wineprefix $<TARGET_FILE:${program}>
                         --gtest_output=xml:${ENGINE_TEST_RESULTS_FOLDER}/${run}.xml ${filter})
        set_tests_properties(${run} PROPERTIES TIMEOUT 900 RESOURCE_LOCK wineprefix)
        if(arg_FIXTURES_REQUIRED)
            set_tests_properties(${run} PROPERTIES FIXTURES_REQUIRED "${arg_FIXTURES_REQUIRED}")
        endif()
    endforeach()
endfunction()
