# Helpers that keep the per-folder CMake files short: every folder is one static
# library built from all of its sources, so adding a file needs no CMake edit.

# orvex_add_library(<target> <folder> [GUI] [EXTRA_FOLDERS <folders>...] [EXCLUDE_FOLDERS <folders>...]
#                   [LIBS <libs>...])
# Takes every .cpp/.h below <folder> (and below each of EXTRA_FOLDERS, for a target made of
# several folders); without GUI the folders' gui/ sub-folders are left out (they form the
# sibling <target>_gui target), with GUI only <folder> itself is used. EXCLUDE_FOLDERS
# leaves out sub-folders that form a target of their own (platform/ui). A folder that does
# not exist adds nothing.
function(orvex_add_library target folder)
    cmake_parse_arguments(ARG "GUI" "" "LIBS;EXTRA_FOLDERS;EXCLUDE_FOLDERS" ${ARGN})
    set(sources "")
    foreach(dir ${folder} ${ARG_EXTRA_FOLDERS})
        file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
        if(NOT ARG_GUI)
            list(FILTER dir_sources EXCLUDE REGEX "/${dir}/(.*/)?gui/")
        endif()
        list(APPEND sources ${dir_sources})
    endforeach()
    foreach(dir ${ARG_EXCLUDE_FOLDERS})
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/")
    endforeach()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# orvex_add_test(<folder> LIBS <libs>... [LOCK <name>]): tests/<folder>/*.cpp (but probes/) become
# the executable test_<folder>, registered with CTest test by test and labelled <folder>; tests of
# one LOCK never run at the same time (they share a thing outside their own folders).
function(orvex_add_test folder)
    # LOCK_FILTER: only the tests that match this gtest filter take the LOCK.
    cmake_parse_arguments(ARG "" "LOCK;LOCK_FILTER" "LIBS" ${ARGN})
    set(lock_property)
    if(ARG_LOCK AND NOT ARG_LOCK_FILTER)
        set(lock_property RESOURCE_LOCK ${ARG_LOCK})
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/tests/${folder}/*.h)
    # A probes/ sub-folder holds small programs of their own (orvex_add_probe).
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/tests/${folder}/probes/")
    set(target test_${folder})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE orvex_testsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${target} PRIVATE
        ORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORVEX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
    set_target_properties(${target} PROPERTIES
        AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # Test code needs line tables for a failure's stack, not the programs' full debug information
    # and optimisation: a third less compile time.
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1>)
    # A batch parses the test headers once for several files. GCC takes a file-local fixture as
    # the base of a test class for a header's fault once the file is included in a batch.
    if(ORVEX_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVEX_UNITY_BATCH_SIZE})
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    if(ARG_LOCK_FILTER)
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            TEST_FILTER "-${ARG_LOCK_FILTER}" PROPERTIES TIMEOUT 300 LABELS ${folder})
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            TEST_FILTER "${ARG_LOCK_FILTER}" PROPERTIES TIMEOUT 300 LABELS ${folder} RESOURCE_LOCK ${ARG_LOCK})
    else()
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT 300 LABELS ${folder} ${lock_property})
    endif()
endfunction()

# orvex_test_precompiled_headers(<targets>... HEADERS <headers>...): a precompiled header of
# the given headers and GoogleTest for each of the larger test programs. GCC takes one only
# with the command-line macros it was made with, and each program has macros of its own, so
# they cannot share one; at some 300-450 MB each, only the largest programs have one.
function(orvex_test_precompiled_headers)
    cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
    foreach(target ${ARG_UNPARSED_ARGUMENTS})
        target_precompile_headers(${target} PRIVATE ${ARG_HEADERS}
            <gtest/gtest.h> <gmock/gmock.h> <algorithm> <functional> <map> <memory> <set> <string> <vector>)
    endforeach()
endfunction()

# A part that pulls in large libraries at a program's start (the web engine, the sound output)
# is a module of its own beside the program, loaded at its first use (core/ModuleLoader.h).
# orvex_add_module(<target> <sources>... LIBS <libs>...): the module <target>.so in the
# installation root beside Orvex. It links Qt alone, never our static libraries: a copy of
# them in the module would hold second copies of their globals. Only its entry function is
# exported.
function(orvex_add_module target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_library(${target} MODULE ${ARG_UNPARSED_ARGUMENTS})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/orvex
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# orvex_module_beside(<module> <targets>...): the module copied into each program's output
# folder, from where the program loads it at its first use. One copy a folder, made by one
# step, however many programs there share it.
function(orvex_module_beside module)
    foreach(target ${ARGN})
        get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
        if(NOT dir)
            get_target_property(dir ${target} BINARY_DIR)
        endif()
        string(MAKE_C_IDENTIFIER "${dir}" id)
        set(copy ${module}_copy_${id})
        if(NOT TARGET ${copy})
            add_custom_command(OUTPUT ${dir}/${module}.so
                COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${module}> ${dir}/${module}.so
                DEPENDS ${module} $<TARGET_FILE:${module}> VERBATIM)
            add_custom_target(${copy} DEPENDS ${dir}/${module}.so)
        endif()
        add_dependencies(${target} ${copy})
    endforeach()
endfunction()

# orvex_web_module_beside(<targets>...): the web engine module, for programs that show web pages.
function(orvex_web_module_beside)
    orvex_module_beside(orvex_web ${ARGN})
endfunction()

# orvex_sound_module_beside(<targets>...): the sound module, for programs that play sounds.
function(orvex_sound_module_beside)
    orvex_module_beside(orvex_sound ${ARGN})
endfunction()
