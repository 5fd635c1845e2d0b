# One folder is one target. Its sources are the .cpp files in it and in those sub-folders that have no
# CMakeLists.txt of their own; main.cpp belongs to the folder's program, never to its library.
#
# Every function takes LINKS, the libraries that the target uses, and GUI, which leaves the target out of a
# build without windows. MOC also runs Qt's meta-object compiler.

set(VELKARN_PROGRAM_DIR ${PROJECT_BINARY_DIR}/bin)
set(VELKARN_TEST_DIR ${PROJECT_BINARY_DIR}/tests)

# Adds every folder below `root` that has a CMakeLists.txt.
function(velkarn_add_folders root)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${root}/CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

function(_velkarn_folder_sources result)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp)
    file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CMakeLists.txt)
    list(REMOVE_ITEM lists CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        list(FILTER sources EXCLUDE REGEX "^${folder}/")
    endforeach()
    list(REMOVE_ITEM sources main.cpp)
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

macro(_velkarn_parse)
    cmake_parse_arguments(arg "GUI;MOC" "FOLDER" "LINKS;PROGRAMS;SOURCES" ${ARGN})
    if(arg_GUI AND NOT VELKARN_GUI)
        return()
    endif()
endmacro()

function(_velkarn_link name)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${arg_LINKS})
    set_target_properties(${name} PROPERTIES AUTOMOC ${arg_MOC})
endfunction()

function(velkarn_library name)
    _velkarn_parse(${ARGN})
    _velkarn_folder_sources(sources)
    if(NOT sources)
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${arg_LINKS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    _velkarn_link(${name})
    add_dependencies(${name} check_layers)
endfunction()

# A program of the suite, from main.cpp or SOURCES. FOLDER is a sub-folder of the program folder; PROGRAMS are
# the other programs that it starts.
function(velkarn_program name)
    _velkarn_parse(${ARGN})
    if(NOT arg_SOURCES)
        set(arg_SOURCES main.cpp)
    endif()
    add_executable(${name} ${arg_SOURCES})
    _velkarn_link(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELKARN_PROGRAM_DIR}/${arg_FOLDER}")
    add_dependencies(${name} program_files ${arg_PROGRAMS})
    set_property(GLOBAL APPEND PROPERTY VELKARN_PROGRAMS ${name})
endfunction()

# NAME_tests. Each test runs in a process of its own. PROGRAMS are built first and linked into the folder of
# the tests, where the code under test looks for the programs that it starts.
function(velkarn_tests name)
    _velkarn_parse(${ARGN})
    _velkarn_folder_sources(sources)
    set(target ${name}_tests)
    add_executable(${target} ${sources})
    list(APPEND arg_LINKS test_core)
    _velkarn_link(${target})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELKARN_TEST_DIR})
    # Tests spend their time in the libraries; optimising their own code only slows the build.
    target_compile_options(${target} PRIVATE -O0)
    add_dependencies(${target} program_files ${arg_PROGRAMS})
    foreach(entry Localization ${arg_PROGRAMS})
        file(CREATE_LINK ../bin/${entry} ${VELKARN_TEST_DIR}/${entry} SYMBOLIC)
    endforeach()
    gtest_discover_tests(${target} TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()

# bench_NAME, built only when asked for.
function(velkarn_bench name)
    _velkarn_parse(${ARGN})
    _velkarn_folder_sources(sources)
    file(GLOB main main.cpp)
    add_executable(bench_${name} EXCLUDE_FROM_ALL ${sources} ${main})
    _velkarn_link(bench_${name})
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELKARN_TEST_DIR})
    add_dependencies(bench_${name} program_files ${arg_PROGRAMS})
endfunction()

file(MAKE_DIRECTORY ${VELKARN_TEST_DIR})

file(GLOB_RECURSE layered_files CONFIGURE_DEPENDS src/*.h src/*.cpp)
add_custom_command(OUTPUT layers.checked
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers
    COMMAND ${CMAKE_COMMAND} -E touch layers.checked
    DEPENDS ${layered_files} scripts/check-layers
    COMMENT "Checking the layers")
add_custom_target(check_layers DEPENDS layers.checked)
