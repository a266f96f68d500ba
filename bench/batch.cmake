# Batches of vouchers into one PDF (bench/batch.sh): the renderer's primitives recorded by bench_batch census
# and drawn again by a bare Qt program on a QPdfWriter, the floor of ordwen-host --render.
add_executable(bench_batch bench_batch.cpp batchprimitives.h)
target_include_directories(bench_batch PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(bench_batch PRIVATE ordwen_render ordwen ordwen_hostenv ordwen_platform_widgets Qt6::Gui)
add_executable(bench_batchfloor bench_batchfloor.cpp batchprimitives.h)
target_link_libraries(bench_batchfloor PRIVATE Qt6::Gui)
