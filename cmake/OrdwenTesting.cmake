# Helpers for the test suite.
include(GoogleTest)

# ordwen_add_gtest(<target> SOURCES <files...> [LIBS <libs...>])
# One GoogleTest program; every test in it becomes a ctest case. Tests run offscreen, in a private
# home and configuration folder, so they never touch the user's real files.
function(ordwen_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Qt6::Core)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    TIMEOUT 300)
endfunction()

# ordwen_add_script_test(<name> <script.js> [ARGS <ordwen-script options...>] [WILL_FAIL])
# Runs a script through ordwen-script as one ctest case; the script fails the case by throwing.
function(ordwen_add_script_test name script)
  cmake_parse_arguments(ARG "WILL_FAIL" "" "ARGS" ${ARGN})
  if(NOT TARGET ordwen-script)
    message(WARNING "ordwen-script is not built; ${name} is left out")
    return()
  endif()
  add_test(NAME ${name} COMMAND $<TARGET_FILE:ordwen-script> ${ARG_ARGS} ${script})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    TIMEOUT 300)
  if(ARG_WILL_FAIL)
    set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE)
  endif()
endfunction()
