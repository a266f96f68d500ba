# The automation layer: variant, error record, dispatch, class registry and the standard objects.
ordwen_add_gtest(tst_platform
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_variant.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_dispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_registry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_objects.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_main.cpp
  LIBS ordwen_platform Qt6::Gui)

# A component library with the four standard exports, created through the registry file.
add_library(tst_plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/tst_plugin.cpp)
target_link_libraries(tst_plugin PRIVATE ordwen_platform)
add_dependencies(tst_platform tst_plugin)
target_compile_definitions(tst_platform PRIVATE ORDWEN_TEST_PLUGIN="$<TARGET_FILE:tst_plugin>")
