ordwen_add_script_test(e2e_units ${CMAKE_CURRENT_LIST_DIR}/units.js)
if(TARGET ordwen-script)
  add_test(NAME e2e_units_session_user
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run-with-store.sh $<TARGET_FILE:ordwen-script> --user 77 ${CMAKE_CURRENT_LIST_DIR}/units_session_user.js)
  set_tests_properties(e2e_units_session_user PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    TIMEOUT 300)
endif()
