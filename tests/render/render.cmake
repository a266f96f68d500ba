ordwen_add_gtest(tst_render
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_money.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_renderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_voucherjson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_vouchersource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_batchwriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_parts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_main.cpp
  LIBS ordwen_render ordwen_hostenv Qt6::Widgets)
target_compile_definitions(tst_render PRIVATE ORDWEN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

if(TARGET ordwen-host)
  add_test(NAME render_host_e2e COMMAND ${CMAKE_CURRENT_LIST_DIR}/host_e2e.sh $<TARGET_FILE:ordwen-host>)
  set_tests_properties(render_host_e2e PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    TIMEOUT 300)
endif()

# Printing through a cupsd of the test's own; skipped (77) where it cannot run.
if(TARGET ordwen-host)
  add_test(NAME render_host_cups_print COMMAND ${CMAKE_CURRENT_LIST_DIR}/cups_e2e.sh $<TARGET_FILE:ordwen-host>
    $<TARGET_FILE:ordwen-script>)
  set_tests_properties(render_host_cups_print PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

# The host's window, built from the program's own sources.
if(TARGET ordwen-host)
  find_package(Cups REQUIRED)
  include(${PROJECT_SOURCE_DIR}/tools/ordwen-host/windowsources.cmake)
  ordwen_add_gtest(tst_render_hostwindow
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tst_hostwindow.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tst_sheetpreview.cpp
      ${CMAKE_CURRENT_LIST_DIR}/render_main.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tst_calibration.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tst_batchpreview.cpp
      ${ORDWEN_HOST_WINDOW_SOURCES}
    LIBS ordwen_render ordwen_hostenv Qt6::Widgets Qt6::PrintSupport Cups::Cups)
  target_include_directories(tst_render_hostwindow PRIVATE ${PROJECT_SOURCE_DIR}/tools/ordwen-host)
  target_compile_definitions(tst_render_hostwindow PRIVATE ORDWEN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()

# Batches of vouchers through ordwen-host: lists, JSON Lines, folders, refusals, sheets, PDF/A.
if(TARGET ordwen-host)
  add_test(NAME render_host_batches COMMAND ${CMAKE_CURRENT_LIST_DIR}/batch_e2e.sh $<TARGET_FILE:ordwen-host>
    $<TARGET_FILE:ordwen-script>)
  set_tests_properties(render_host_batches PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    TIMEOUT 300)
endif()
