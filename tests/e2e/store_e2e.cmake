# The profile store driven by ordwen-script as a host drives it.
if(TARGET ordwen-script)
  add_test(NAME e2e_store_join
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run-with-store.sh $<TARGET_FILE:ordwen-script> ${CMAKE_CURRENT_LIST_DIR}/store_join.js)
  set_tests_properties(e2e_store_join PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    PASS_REGULAR_EXPRESSION "^ok\n$"
    TIMEOUT 120)
endif()

# A short load run: processes saving, loading and listing at once; no save may fail, every acknowledged
# save must be there and whole. The long run (16 processes for 60 s) is run by hand:
#   tests/e2e/store_load.sh build/bin/ordwen-script 16 60
if(TARGET ordwen-script)
  add_test(NAME e2e_store_load COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/store_load.sh $<TARGET_FILE:ordwen-script> 6 8)
  set_tests_properties(e2e_store_load PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    TIMEOUT 300)
  # The same on a server store (a throwaway cluster of its own); by hand:
  #   tests/pgcluster.sh bash -c 'ORDWEN_LOAD_STORE=$ORDWEN_TEST_PG tests/e2e/store_load.sh build/bin/ordwen-script 16 60'
  add_test(NAME e2e_store_load_on_server COMMAND ${PROJECT_SOURCE_DIR}/tests/pgcluster.sh bash -c
    "ORDWEN_LOAD_STORE=\$ORDWEN_TEST_PG bash ${CMAKE_CURRENT_LIST_DIR}/store_load.sh $<TARGET_FILE:ordwen-script> 6 8")
  set_tests_properties(e2e_store_load_on_server PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    SKIP_RETURN_CODE 77
    TIMEOUT 300)
endif()

# Crash test: the saving process killed at random moments, every acknowledged operation must hold and
# every scheme be whole; and a deliberately non-atomic save that the same check must catch. The long
# run (1,000 kills) is run by hand:
#   tests/e2e/store_crash.sh build/bin/ordwen-script 1000
if(TARGET ordwen-script)
  add_test(NAME e2e_store_crash COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/store_crash.sh $<TARGET_FILE:ordwen-script> 20)
  add_test(NAME e2e_store_crash_sabotaged
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/store_crash.sh $<TARGET_FILE:ordwen-script> 30 sabotage)
  set_tests_properties(e2e_store_crash e2e_store_crash_sabotaged PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    TIMEOUT 300)
endif()

# ordwen-store's command line: help, options, bad usage (no server needed).
if(TARGET ordwen-store)
  add_test(NAME e2e_store_command_line COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/store_cli.sh $<TARGET_FILE:ordwen-store>)
endif()
