ordwen_add_gtest(tst_settings
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_voucherpage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_units.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_limits.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_layout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_main.cpp
  LIBS ordwen ordwen_dialog Qt6::Widgets)

# No application object before the first conversion; gtest's own main, so nothing creates one.
ordwen_add_gtest(tst_settings_noapp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_noapplication.cpp ${CMAKE_CURRENT_LIST_DIR}/noapp_main.cpp
  LIBS ordwen Qt6::Widgets)

add_executable(tst_settings_appexit ${CMAKE_CURRENT_LIST_DIR}/appexit_main.cpp)
target_link_libraries(tst_settings_appexit PRIVATE ordwen Qt6::Widgets)
add_test(NAME settings_surface_ends_with_the_application COMMAND tst_settings_appexit)
set_tests_properties(settings_surface_ends_with_the_application PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60)
