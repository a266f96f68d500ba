# The profile store driven by ordwen-script as a host drives it.
if(TARGET ordwen-script)
  add_test(NAME e2e_store_join
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run-with-store.sh $<TARGET_FILE:ordwen-script> ${CMAKE_CURRENT_LIST_DIR}/store_join.js)
  set_tests_properties(e2e_store_join PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    PASS_REGULAR_EXPRESSION "^ok\n$"
    TIMEOUT 120)
endif()
