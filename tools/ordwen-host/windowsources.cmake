# The host's window and what it previews and prints with: the sources the host and the window's tests
# build alike (ORDWEN_HOST_WINDOW_SOURCES, absolute paths).
set(ORDWEN_HOST_WINDOW_SOURCES)
foreach(source
    hostwindow.cpp hostwindow.h output.cpp output.h paper.cpp paper.h cupsjob.cpp cupsjob.h hosttexts.h
    calibration.cpp calibration.h calibrationdialog.cpp calibrationdialog.h
    sheetsource.cpp sheetsource.h sheetview.cpp sheetview.h thumbnails.cpp thumbnails.h sheetpreview.cpp sheetpreview.h
    printjob.cpp printjob.h batchsheets.cpp batchsheets.h)
  list(APPEND ORDWEN_HOST_WINDOW_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${source})
endforeach()
