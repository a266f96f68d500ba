# The settings store: profile table cache, settings tables and scheme operations, against the real
# profile store on SQLite in a temporary folder, and once more on a throwaway PostgreSQL cluster.
ordwen_add_gtest(tst_store
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_profiletablecache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_schemeoperations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_memberlist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_schemelookups.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_refusedstore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_replacedstore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store_main.cpp
  LIBS ordwen ordwen_dialog ordwen_hostenv Qt6::Widgets SQLite::SQLite3 PkgConfig::LIBPQ)

# The same cases on the server, but for the one that holds the SQLite file's write lock itself.
add_test(NAME tst_store_on_server
  COMMAND ${PROJECT_SOURCE_DIR}/tests/pgcluster.sh $<TARGET_FILE:tst_store> --gtest_filter=-SchemeTest.LoadingDoesNotWaitForAWriter)
set_tests_properties(tst_store_on_server PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
  SKIP_RETURN_CODE 77
  TIMEOUT 300)
