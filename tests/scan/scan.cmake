# The layout from a scan: a corpus of blank forms the test draws with the renderer, and the pictures
# that are no forms.
if(TARGET ordwen_scan)
  find_package(OpenCV REQUIRED COMPONENTS core imgproc)
  ordwen_add_gtest(tst_scan
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tst_scan.cpp
      ${CMAKE_CURRENT_LIST_DIR}/formcorpus.cpp
      ${CMAKE_CURRENT_LIST_DIR}/formcorpus.h
      ${PROJECT_SOURCE_DIR}/tests/render/render_main.cpp
    LIBS ordwen_scan ordwen_render opencv_core opencv_imgproc Qt6::Gui)
  target_include_directories(tst_scan SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
endif()

if(TARGET ordwen_scan AND TARGET ordwen-host)
  add_test(NAME scan_host_e2e COMMAND ${CMAKE_CURRENT_LIST_DIR}/scan_host_e2e.sh $<TARGET_FILE:ordwen-host>)
  set_tests_properties(scan_host_e2e PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    TIMEOUT 300)
endif()

# The preview window's layout from a scan, built from the host's own sources.
if(TARGET ordwen_scan AND TARGET ordwen-host)
  include(${PROJECT_SOURCE_DIR}/tools/ordwen-host/windowsources.cmake)
  ordwen_add_gtest(tst_scan_hostwindow
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tst_scanwindow.cpp
      ${CMAKE_CURRENT_LIST_DIR}/formcorpus.cpp
      ${PROJECT_SOURCE_DIR}/tests/render/render_main.cpp
      ${ORDWEN_HOST_WINDOW_SOURCES}
    LIBS ordwen_render ordwen_hostenv opencv_core opencv_imgproc Qt6::Widgets Qt6::PrintSupport Cups::Cups)
  target_include_directories(tst_scan_hostwindow PRIVATE ${PROJECT_SOURCE_DIR}/tools/ordwen-host)
  target_include_directories(tst_scan_hostwindow SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  add_dependencies(tst_scan_hostwindow ordwen_scan)
endif()

# The blank form printed through a cupsd of the test's own and read back; skipped (77) where it cannot run.
if(TARGET ordwen_scan AND TARGET ordwen-host)
  add_test(NAME scan_host_cups_print COMMAND ${CMAKE_CURRENT_LIST_DIR}/scan_cups_e2e.sh $<TARGET_FILE:ordwen-host>)
  set_tests_properties(scan_host_cups_print PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
