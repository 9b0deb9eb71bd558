# till_library(NAME SOURCES a.cpp ... DEPS lib ...)
# A static library whose headers are included by their path from the repository root.
function(till_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# till_tests(NAME SOURCES a_test.cpp ... DEPS lib ... [LABELS l ...] [SPLIT])
# One GoogleTest binary, one ctest test. SPLIT makes every test in it a ctest test of its own,
# for binaries whose tests are slow enough to be worth running in parallel.
function(till_tests name)
    cmake_parse_arguments(ARG "SPLIT" "" "SOURCES;DEPS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE TILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               TILL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(ARG_SPLIT)
        include(GoogleTest)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# till_bench(NAME SOURCES a.cpp ... DEPS lib ...)
function(till_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# till_xvfb_test(TEST TARGET TIMEOUT)
# Runs a program of window tests as one ctest test on a virtual X server and session bus of its
# own (scripts/with-xvfb), so that window programs run in parallel with everything else.
function(till_xvfb_test test target timeout)
    if(TILL_WINDOW_TESTS_RUNNABLE)
        # Under a sanitizer a window program runs several times slower.
        if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
            set(timeout 1800)
        endif()
        add_test(NAME ${test} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb
                                      $<TARGET_FILE:${target}>)
        set_tests_properties(${test} PROPERTIES LABELS "xvfb" TIMEOUT ${timeout})
    endif()
endfunction()

# till_real_window_tests(NAME SOURCES a_test.cpp ... DEPS lib ...)
# A GoogleTest binary of tests in a real GTK window (platform/host/testing), run by
# till_xvfb_test.
function(till_real_window_tests name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} platform_host_testing GTest::gtest
                                          GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE TILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               TILL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    till_xvfb_test(${name} ${name} 600)
endfunction()

# till_pause_leak_check_while_libraries_start()
# In a leak-checking build, links platform/foundation/LibraryStartupLeakPause.cpp into every
# program defined so far (call it once every folder is added).
function(till_pause_leak_check_while_libraries_start)
    if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
        return()
    endif()
    add_library(library_startup_leak_pause OBJECT
                ${PROJECT_SOURCE_DIR}/platform/foundation/LibraryStartupLeakPause.cpp)
    target_include_directories(library_startup_leak_pause PRIVATE ${PROJECT_SOURCE_DIR})
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "EXECUTABLE")
                target_sources(${target} PRIVATE $<TARGET_OBJECTS:library_startup_leak_pause>)
            endif()
        endforeach()
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
    endwhile()
endfunction()
