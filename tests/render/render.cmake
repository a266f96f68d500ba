ordwen_add_gtest(tst_render
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_money.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_renderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_voucherjson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_main.cpp
  LIBS ordwen_render Qt6::Widgets)
target_compile_definitions(tst_render PRIVATE ORDWEN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
