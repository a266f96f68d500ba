# The profile store suite once more against a throwaway PostgreSQL cluster: every test of the store's
# behaviour that does not look inside the SQLite file runs on both backends. Skipped (77) only where the
# server programs are not installed.
set(ORDWEN_SERVER_STORE_TESTS
  "ProfileStoreTest.TablesComeBack*:ProfileStoreTest.SectionsAreKeptApart*:ProfileStoreTest.LoadsHandOut*:ProfileStoreTest.SaveRefuses*:ProfileStoreTest.TwoProcesses*:ProfileStoreTest.TypedCells*:ProfileStoreTest.ErrorTexts*")
add_test(NAME tst_userprofile_on_server
  COMMAND ${PROJECT_SOURCE_DIR}/tests/pgcluster.sh $<TARGET_FILE:tst_userprofile> --gtest_filter=${ORDWEN_SERVER_STORE_TESTS})
set_tests_properties(tst_userprofile_on_server PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
  SKIP_RETURN_CODE 77
  TIMEOUT 300)

# The server's own cases: roles kept to their users, a restart during saves, a server not there, and
# ordwen-store's copies and errors. One program in one throwaway cluster.
add_executable(tst_profilestoreserver ${CMAKE_CURRENT_LIST_DIR}/tst_profilestoreserver.cpp)
target_link_libraries(tst_profilestoreserver PRIVATE ordwen_hostenv PkgConfig::LIBPQ GTest::gtest Qt6::Core)
target_include_directories(tst_profilestoreserver PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
add_dependencies(tst_profilestoreserver ordwen_translations ordwen-store)
add_test(NAME tst_profilestoreserver COMMAND ${PROJECT_SOURCE_DIR}/tests/pgcluster.sh $<TARGET_FILE:tst_profilestoreserver>)
set_tests_properties(tst_profilestoreserver PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_STORE_TOOL=$<TARGET_FILE:ordwen-store>;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
  SKIP_RETURN_CODE 77
  TIMEOUT 300)
