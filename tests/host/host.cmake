ordwen_add_gtest(tst_host
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/testmain.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_mmts.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tst_hostutility.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_failure.cpp ${CMAKE_CURRENT_LIST_DIR}/fakecomponent.h
  LIBS ordwen ordwen_platform_widgets Qt6::Widgets)
