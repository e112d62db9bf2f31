# Managed code at build time: C# assemblies compiled with mcs, and data folders that carry the
# managed runtime (Debian's Mono, wrapped by the runtime library of Platform/MonoRuntime).
#
# zelta_add_managed_assembly(<target> OUTPUT <path/Name.dll> SOURCES <file.cs>...
#                            [REFERENCES <assembly target or .dll path>...] [LANGUAGE_VERSION <n>])
#   Compiles the sources with mcs into a library assembly at OUTPUT and its debug information at
#   OUTPUT.mdb, rebuilt when a source or a referenced assembly changes. REFERENCES are assemblies
#   made by this function (named by their target) or assembly files; mscorlib is always referenced,
#   nothing else implicitly. LANGUAGE_VERSION holds the sources to that C# version (mcs's
#   -langversion); without it mcs takes its default. The target's property ASSEMBLY_FILE holds OUTPUT.
#
# zelta_add_managed_data_folder(<target> DATA_FOLDER <folder> [ASSEMBLIES <assembly target>...]
#                               [FRAMEWORK_ASSEMBLIES <Name.dll>...])
#   Lays the managed runtime and the given assemblies into a data folder, as the player loads them:
#     <folder>/Mono/libmono-2.0.so      the runtime library (target zelta_mono_runtime)
#     <folder>/Mono/etc/mono/config     the runtime's configuration, its native helpers named by their
#                                       folder (and 4.5/machine.config)
#     <folder>/Managed/<Name.dll>       each of ASSEMBLIES (with its debug information <Name.dll>.mdb),
#                                       and the framework assemblies the game uses
#                                       (FRAMEWORK_ASSEMBLIES, default mscorlib.dll) from Debian's Mono
#   The target is built with ALL.

find_program(ZELTA_MCS_EXECUTABLE mcs REQUIRED)
find_path(ZELTA_MONO_FRAMEWORK_FOLDER mscorlib.dll PATHS /usr/lib/mono/4.5 NO_DEFAULT_PATH REQUIRED)
find_path(ZELTA_MONO_CONFIG_FOLDER config PATHS /etc/mono NO_DEFAULT_PATH REQUIRED)
find_path(ZELTA_MONO_LIBRARY_FOLDER libmono-native.so PATHS /usr/lib NO_DEFAULT_PATH REQUIRED)

# The runtime's configuration names its native helper libraries (number formatting, files, POSIX
# helpers) relative to "$mono_libdir", which the runtime derives from the first assembly folder: in a
# data folder that is "Managed", where no native library lives. The data folder's copy names the
# folder Debian's runtime keeps them in instead.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZELTA_MONO_CONFIG_FOLDER}/config)
file(READ ${ZELTA_MONO_CONFIG_FOLDER}/config zelta_mono_config)
string(REPLACE "$mono_libdir" "${ZELTA_MONO_LIBRARY_FOLDER}" zelta_mono_config "${zelta_mono_config}")
set(ZELTA_MONO_DATA_FOLDER_CONFIG ${PROJECT_BINARY_DIR}/MonoRuntime/config CACHE INTERNAL "")
file(CONFIGURE OUTPUT ${ZELTA_MONO_DATA_FOLDER_CONFIG} CONTENT "${zelta_mono_config}" @ONLY)

function(zelta_add_managed_assembly target)
    cmake_parse_arguments(ARG "" "OUTPUT;LANGUAGE_VERSION" "SOURCES;REFERENCES" ${ARGN})
    if(NOT ARG_OUTPUT OR NOT ARG_SOURCES)
        message(FATAL_ERROR "zelta_add_managed_assembly(${target}): OUTPUT and SOURCES are required")
    endif()
    set(reference_options)
    set(reference_files)
    set(reference_targets)
    foreach(reference IN LISTS ARG_REFERENCES)
        if(TARGET ${reference})
            set(file $<TARGET_PROPERTY:${reference},ASSEMBLY_FILE>)
            list(APPEND reference_targets ${reference})
        else()
            set(file ${reference})
        endif()
        list(APPEND reference_options -r:${file})
        list(APPEND reference_files ${file})
    endforeach()
    set(language_options)
    if(ARG_LANGUAGE_VERSION)
        set(language_options -langversion:${ARG_LANGUAGE_VERSION})
    endif()
    get_filename_component(output_folder ${ARG_OUTPUT} DIRECTORY)
    # With the debug information (OUTPUT.mdb, which the runtime reads beside the assembly) script
    # exceptions name the file and line of each frame.
    add_custom_command(
        OUTPUT ${ARG_OUTPUT} ${ARG_OUTPUT}.mdb
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_folder}
        COMMAND ${ZELTA_MCS_EXECUTABLE} -noconfig -nologo -debug -target:library -out:${ARG_OUTPUT}
                ${language_options} ${reference_options} ${ARG_SOURCES}
        DEPENDS ${ARG_SOURCES} ${reference_files} ${reference_targets}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        COMMENT "Compiling managed assembly ${ARG_OUTPUT}"
        COMMAND_EXPAND_LISTS VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
    set_target_properties(${target} PROPERTIES ASSEMBLY_FILE ${ARG_OUTPUT})
endfunction()

function(zelta_add_managed_data_folder target)
    cmake_parse_arguments(ARG "" "DATA_FOLDER" "ASSEMBLIES;FRAMEWORK_ASSEMBLIES" ${ARGN})
    if(NOT ARG_DATA_FOLDER)
        message(FATAL_ERROR "zelta_add_managed_data_folder(${target}): DATA_FOLDER is required")
    endif()
    if(NOT ARG_FRAMEWORK_ASSEMBLIES)
        set(ARG_FRAMEWORK_ASSEMBLIES mscorlib.dll)
    endif()
    set(mono_folder ${ARG_DATA_FOLDER}/Mono)
    set(managed_folder ${ARG_DATA_FOLDER}/Managed)
    set(outputs ${mono_folder}/libmono-2.0.so ${mono_folder}/etc/mono/config
                ${mono_folder}/etc/mono/4.5/machine.config)
    set(commands
        COMMAND ${CMAKE_COMMAND} -E make_directory ${mono_folder}/etc/mono/4.5 ${managed_folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:zelta_mono_runtime> ${mono_folder}/libmono-2.0.so
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZELTA_MONO_DATA_FOLDER_CONFIG} ${mono_folder}/etc/mono/config
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZELTA_MONO_CONFIG_FOLDER}/4.5/machine.config
                ${mono_folder}/etc/mono/4.5/machine.config)
    set(depends zelta_mono_runtime $<TARGET_FILE:zelta_mono_runtime> ${ZELTA_MONO_DATA_FOLDER_CONFIG})
    foreach(framework_assembly IN LISTS ARG_FRAMEWORK_ASSEMBLIES)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different
             ${ZELTA_MONO_FRAMEWORK_FOLDER}/${framework_assembly} ${managed_folder}/${framework_assembly})
        list(APPEND outputs ${managed_folder}/${framework_assembly})
        list(APPEND depends ${ZELTA_MONO_FRAMEWORK_FOLDER}/${framework_assembly})
    endforeach()
    foreach(assembly IN LISTS ARG_ASSEMBLIES)
        get_target_property(assembly_file ${assembly} ASSEMBLY_FILE)
        get_filename_component(assembly_name ${assembly_file} NAME)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${assembly_file}
             ${assembly_file}.mdb ${managed_folder})
        list(APPEND outputs ${managed_folder}/${assembly_name} ${managed_folder}/${assembly_name}.mdb)
        list(APPEND depends ${assembly} ${assembly_file} ${assembly_file}.mdb)
    endforeach()
    add_custom_command(OUTPUT ${outputs} ${commands} DEPENDS ${depends}
                       COMMENT "Laying out the managed runtime in ${ARG_DATA_FOLDER}" VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
