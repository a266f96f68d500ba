# The page-setup dialog: widget tests offscreen on a real store, and a program that saves a picture of it.
find_package(Qt6 REQUIRED COMPONENTS Test)
ordwen_add_gtest(tst_dialog
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_widgets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_choosers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_main.cpp
  LIBS ordwen ordwen_dialog ordwen_hostenv Qt6::Widgets Qt6::Test SQLite::SQLite3 PkgConfig::LIBPQ)

add_executable(dialog_snapshot ${CMAKE_CURRENT_LIST_DIR}/snapshot_main.cpp)
target_link_libraries(dialog_snapshot PRIVATE ordwen ordwen_dialog ordwen_hostenv ordwen_render Qt6::Widgets Qt6::Test)
target_include_directories(dialog_snapshot PRIVATE ${PROJECT_SOURCE_DIR}/src)

# On a real X server with real key events; skipped where no X server can be started.
if(TARGET ordwen-script)
  add_test(NAME dialog_x11_keys
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/xdialog.sh $<TARGET_FILE:ordwen-script> ${CMAKE_CURRENT_LIST_DIR}/xdialog.js)
  set_tests_properties(dialog_x11_keys PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK ordwen_private_x_server
    ENVIRONMENT "ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data")
endif()

# Read as a screen reader does, through AT-SPI, in two session languages.
add_test(NAME dialog_atspi_CHS COMMAND ${CMAKE_CURRENT_LIST_DIR}/atspi.sh $<TARGET_FILE:dialog_snapshot> CHS 凭证页面设置)
add_test(NAME dialog_atspi_ENG COMMAND ${CMAKE_CURRENT_LIST_DIR}/atspi.sh $<TARGET_FILE:dialog_snapshot> ENG "Voucher Page Setup")
set_tests_properties(dialog_atspi_CHS dialog_atspi_ENG PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK ordwen_private_x_server
  ENVIRONMENT "ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data")
