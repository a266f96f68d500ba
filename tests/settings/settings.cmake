ordwen_add_gtest(tst_settings
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_voucherpage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_units.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_main.cpp
  LIBS ordwen Qt6::Widgets)
