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
