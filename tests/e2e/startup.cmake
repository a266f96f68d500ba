# What processes load as they start: hosts and consoles that show nothing load neither Qt Gui nor the
# display libraries nor libpq.
ordwen_add_gtest(tst_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_startup.cpp
  LIBS ordwen ordwen_hostenv GTest::gtest_main)
add_dependencies(tst_startup ordwen_dialog ordwen_hostenv_widgets ordwen_translations)

if(TARGET ordwen-script)
  add_test(NAME e2e_script_startup COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/startup.sh $<TARGET_FILE:ordwen-script>)
  set_tests_properties(e2e_script_startup PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    TIMEOUT 300)
endif()
