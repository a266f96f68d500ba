# The host's preview window paging through a batch of 10,000 vouchers, on the display (bench/run.sh starts
# Xvfb for it), built from the program's own sources.
find_package(Cups REQUIRED)
set(ORDWEN_HOST_DIR ${PROJECT_SOURCE_DIR}/tools/ordwen-host)
add_executable(bench_preview ${CMAKE_CURRENT_LIST_DIR}/bench_preview.cpp
  ${ORDWEN_HOST_DIR}/hostwindow.cpp ${ORDWEN_HOST_DIR}/hostwindow.h ${ORDWEN_HOST_DIR}/output.cpp
  ${ORDWEN_HOST_DIR}/paper.cpp ${ORDWEN_HOST_DIR}/cupsjob.cpp ${ORDWEN_HOST_DIR}/printjob.cpp
  ${ORDWEN_HOST_DIR}/sheetsource.cpp ${ORDWEN_HOST_DIR}/sheetview.cpp ${ORDWEN_HOST_DIR}/sheetview.h
  ${ORDWEN_HOST_DIR}/thumbnails.cpp ${ORDWEN_HOST_DIR}/thumbnails.h ${ORDWEN_HOST_DIR}/sheetpreview.cpp
  ${ORDWEN_HOST_DIR}/sheetpreview.h ${ORDWEN_HOST_DIR}/batchsheets.cpp ${ORDWEN_HOST_DIR}/batchsheets.h
  ${ORDWEN_HOST_DIR}/calibration.cpp ${ORDWEN_HOST_DIR}/calibrationdialog.cpp ${ORDWEN_HOST_DIR}/calibrationdialog.h)
target_include_directories(bench_preview PRIVATE ${PROJECT_SOURCE_DIR}/src ${ORDWEN_HOST_DIR})
target_compile_definitions(bench_preview PRIVATE ORDWEN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(bench_preview PRIVATE ordwen_render ordwen ordwen_hostenv Qt6::Widgets Qt6::PrintSupport
  Cups::Cups)
add_dependencies(bench_preview ordwen_dialog)
