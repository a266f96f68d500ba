# The settings store: profile table cache, settings tables and scheme operations, against the real
# profile store on SQLite in a temporary folder.
ordwen_add_gtest(tst_store
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_profiletablecache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_schemeoperations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_memberlist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store_main.cpp
  LIBS ordwen ordwen_hostenv Qt6::Widgets SQLite::SQLite3)
