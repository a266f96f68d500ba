# The widget wrapper that hands forms to host components.
ordwen_add_gtest(tst_formobject
  SOURCES ${PROJECT_SOURCE_DIR}/tests/host/testmain.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_formobject.cpp
  LIBS ordwen_platform_widgets Qt6::Widgets)
