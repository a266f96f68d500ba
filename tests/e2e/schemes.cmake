# The store across processes: ordwen-script processes sharing one profile store file.
foreach(mode two concurrent create killed)
  add_test(NAME e2e_schemes_${mode}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/schemes_e2e.sh $<TARGET_FILE:ordwen-script> ${mode})
  set_tests_properties(e2e_schemes_${mode} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    TIMEOUT 300)
endforeach()


# The same processes sharing one PostgreSQL server store (a throwaway cluster of their own).
foreach(mode two concurrent create killed)
  add_test(NAME e2e_schemes_${mode}_on_server
    COMMAND ${PROJECT_SOURCE_DIR}/tests/pgcluster.sh bash ${CMAKE_CURRENT_LIST_DIR}/schemes_e2e.sh $<TARGET_FILE:ordwen-script> ${mode})
  set_tests_properties(e2e_schemes_${mode}_on_server PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    SKIP_RETURN_CODE 77
    TIMEOUT 300)
endforeach()
