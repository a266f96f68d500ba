ordwen_add_gtest(tst_hostcomponents
  SOURCES ${PROJECT_SOURCE_DIR}/tests/host/testmain.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_hostcomponents.cpp
  LIBS ordwen_hostenv ordwen ordwen_platform_widgets Qt6::Widgets)
# The loader and the help tool find the catalogs and pages beside the libraries, as in an installation.
add_dependencies(tst_hostcomponents ordwen_translations ordwen_help)

ordwen_add_gtest(tst_catalogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_catalogs.cpp LIBS GTest::gtest_main)
target_compile_definitions(tst_catalogs PRIVATE
  ORDWEN_LUPDATE="$<TARGET_FILE:Qt6::lupdate>" ORDWEN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
