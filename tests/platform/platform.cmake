ordwen_add_gtest(tst_platform
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_variant.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_dispatch.cpp
  LIBS ordwen_platform)
