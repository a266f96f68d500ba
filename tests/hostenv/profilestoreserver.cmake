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
