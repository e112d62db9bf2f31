# Helpers that keep every area's CMake short: an area library is the sources of its folders,
# its tests are the files of each folder's Tests/ subfolder.

# engine_area_library(NAME FOLDERS <dir>... DEPENDS <target>...)
function(engine_area_library name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;DEPENDS" ${ARGN})
    set(sources)
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB folder_sources CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
        list(APPEND sources ${folder_sources})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC engine_options ${ARG_DEPENDS})
endfunction()

# engine_area_tests(NAME FOLDER <dir> DEPENDS <target>...)
# Builds <dir>/Tests/*.cpp into one GoogleTest executable registered with CTest.
function(engine_area_tests name)
    cmake_parse_arguments(ARG "" "FOLDER" "DEPENDS" ${ARGN})
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/Tests/*.cpp)
    if(NOT test_sources)
        return()
    endif()
    add_executable(${name} ${test_sources})
    target_link_libraries(${name} PRIVATE engine_test_main ${ARG_DEPENDS} GTest::gtest Threads::Threads)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 300)
endfunction()
