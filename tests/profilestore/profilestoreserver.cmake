# The profile store suite once more against a throwaway PostgreSQL cluster: every case of the
# parameterised fixture ProfileStoreTest runs on each backend, and this run picks its server instances
# (named ".../Server"), so that no case can drop off it; the cases that look inside the SQLite file are
# ProfileStoreFileTest and its kin. Skipped (77) only where the server programs are not installed.
add_test(NAME tst_userprofile_on_server
  COMMAND ${PROJECT_SOURCE_DIR}/tests/pgcluster.sh $<TARGET_FILE:tst_userprofile> --gtest_filter=*/Server)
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
