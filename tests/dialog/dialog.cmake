# The page-setup dialog: widget tests offscreen on a real store, and a program that saves a picture of it.
find_package(Qt6 REQUIRED COMPONENTS Test)
ordwen_add_gtest(tst_dialog
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_widgets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_main.cpp
  LIBS ordwen ordwen_hostenv Qt6::Widgets Qt6::Test SQLite::SQLite3)

add_executable(dialog_snapshot ${CMAKE_CURRENT_LIST_DIR}/snapshot_main.cpp)
target_link_libraries(dialog_snapshot PRIVATE ordwen ordwen_hostenv Qt6::Widgets Qt6::Test)
target_include_directories(dialog_snapshot PRIVATE ${PROJECT_SOURCE_DIR}/src)
