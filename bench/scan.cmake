# The layout from a scan: accuracy over the full corpus of blank forms, and the time and peak memory of
# one 300-dpi A4 scan (bench_scan; bench/run.sh runs it).
if(TARGET ordwen_scan)
  find_package(OpenCV REQUIRED COMPONENTS core imgproc)
  add_executable(bench_scan bench_scan.cpp ${PROJECT_SOURCE_DIR}/tests/scan/formcorpus.cpp)
  target_include_directories(bench_scan PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests/scan)
  target_include_directories(bench_scan SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(bench_scan PRIVATE ordwen_scan ordwen_render opencv_core opencv_imgproc Qt6::Gui)
endif()
