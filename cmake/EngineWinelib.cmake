# engine_winelib_device(LIBRARY PROGRAM DEPENDS lib...): a Direct3D device compiled with Wine's wineg++
# against Wine's Direct3D headers, and its Winelib test program PROGRAM.exe.so, which tests it on Wine's
# Direct3D (wined3d over Mesa). Called from the device's folder: LIBRARY is made of that folder's *.cpp,
# PROGRAM of its Tests/*.cpp. Built by the gcc release build only (ENGINE_WINELIB); the player keeps
# OpenGL and links none of it. The program runs all its cases in one wine64 process, on an X server of
# its own, in the Wine prefix the build folder shares between every such program.
function(engine_winelib_device library program)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
    set(winelib_folder ${PROJECT_SOURCE_DIR}/cmake/Winelib)
    set(source_folder ${CMAKE_CURRENT_SOURCE_DIR})

    # The program links with GNU ld, the linker wineg++ drives (the engine's lld option is dropped here),
    # and carries its own C++ run time instead of sharing the one other libraries in the Wine process load.
    set_property(DIRECTORY PROPERTY LINK_OPTIONS "")
    set(launcher ${winelib_folder}/WinelibCompiler.sh ${ENGINE_WINEGXX})

    file(GLOB sources CONFIGURE_DEPENDS ${source_folder}/*.cpp ${source_folder}/*.h)
    add_library(${library} STATIC ${sources})
    target_link_libraries(${library} PUBLIC engine_options ${arg_DEPENDS})
    # Wine's headers define min and max unless told not to, and much of windows.h is not needed.
    target_compile_definitions(${library} PUBLIC NOMINMAX WIN32_LEAN_AND_MEAN)
    target_compile_options(${library} PUBLIC -include ${winelib_folder}/WinelibPrelude.h)
    set_target_properties(${library} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")

    file(GLOB test_sources CONFIGURE_DEPENDS ${source_folder}/Tests/*.cpp)
    add_executable(${program} ${test_sources})
    # GDI reads the X server's screen back for the tests.
    target_link_libraries(${program} PRIVATE engine_test_main ${library} GTest::gtest Threads::Threads -lgdi32)
    target_compile_options(${program} PRIVATE ${ENGINE_TEST_COMPILE_OPTIONS})
    target_compile_definitions(${program} PRIVATE ENGINE_WINELIB_TESTS)
    # The program is a shared object: position-independent code, not an executable's.
    target_compile_options(${program} PRIVATE -fPIC)
    # A console program; its static libraries' symbols stay inside it (the engine's operator new and the
    # C++ run time must not stand in for those of the libraries Wine loads into the same process, Mesa's).
    target_link_options(${program} PRIVATE -mconsole -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL)
    set_target_properties(${program} PROPERTIES
        OUTPUT_NAME ${program}.exe.so
        POSITION_INDEPENDENT_CODE OFF
        CXX_COMPILER_LAUNCHER "${launcher}"
        CXX_LINKER_LAUNCHER "${launcher}")

    # The prefix's wineserver outlives each program briefly for the next one. The programs take turns:
    # one prefix has one desktop, on the X server of the program that started it.
    add_test(NAME ${program}
             COMMAND ${winelib_folder}/RunUnderWine.sh ${ENGINE_WINE64} ${ENGINE_WINESERVER} ${ENGINE_XVFB}
                     ${PROJECT_BINARY_DIR}/wineprefix $<TARGET_FILE:${program}>
                     --gtest_output=xml:${ENGINE_TEST_RESULTS_FOLDER}/${program}.xml)
    set_tests_properties(${program} PROPERTIES TIMEOUT 300 RESOURCE_LOCK wineprefix)
endfunction()
