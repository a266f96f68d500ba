# A table stored through the profile store in one process and read back in others.
if(TARGET ordwen-script)
  add_test(NAME e2e_profilestore COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/profilestore.sh $<TARGET_FILE:ordwen-script>)
  set_tests_properties(e2e_profilestore PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    TIMEOUT 300)
endif()
