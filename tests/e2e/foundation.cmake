# End-to-end cases of the foundation: the script host itself, the voucher page object through
# automation, the default scheme's name per session language, the command lines of ordwen-script
# and ordwen-regsvr.
if(TARGET ordwen-script)
  set(ORDWEN_E2E_DIR ${CMAKE_CURRENT_LIST_DIR})
  set(ORDWEN_E2E_ENV
    "QT_QPA_PLATFORM=offscreen;ORDWEN_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.ini;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data")

  ordwen_add_script_test(e2e_scripthost ${ORDWEN_E2E_DIR}/scripthost.js)
  ordwen_add_script_test(e2e_voucherpage ${ORDWEN_E2E_DIR}/voucherpage.js)

  # Each language in a store of its own, made fresh for the run.
  function(ordwen_add_language_test name script)
    add_test(NAME ${name}
      COMMAND bash ${ORDWEN_E2E_DIR}/run-with-store.sh $<TARGET_FILE:ordwen-script> ${ARGN} ${ORDWEN_E2E_DIR}/lang/${script})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ORDWEN_E2E_ENV}" TIMEOUT 300)
  endfunction()
  ordwen_add_language_test(e2e_default_name_chs chs.js --lang CHS)
  ordwen_add_language_test(e2e_default_name_chs_lower_case chs.js --lang chs)
  ordwen_add_language_test(e2e_default_name_cht cht.js --lang CHT)
  ordwen_add_language_test(e2e_default_name_eng eng.js --lang ENG)
  # --props gives the whole session string and wins over --lang.
  ordwen_add_language_test(e2e_default_name_props cht.js --lang ENG "--props=User=3$<SEMICOLON>Language=CHT$<SEMICOLON>")

  add_test(NAME e2e_script_command_line COMMAND bash ${ORDWEN_E2E_DIR}/cli.sh $<TARGET_FILE:ordwen-script>)
  set_tests_properties(e2e_script_command_line PROPERTIES ENVIRONMENT "${ORDWEN_E2E_ENV}" TIMEOUT 300)
  # A server store whose module cannot be loaded: a clear error, never an abort.
  if(TARGET ordwen-host)
    add_test(NAME e2e_server_module_unloadable COMMAND bash ${ORDWEN_E2E_DIR}/server_module.sh
      $<TARGET_FILE:ordwen-script> $<TARGET_FILE:ordwen-host> ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
    set_tests_properties(e2e_server_module_unloadable PROPERTIES ENVIRONMENT "${ORDWEN_E2E_ENV}" TIMEOUT 120)
  endif()
endif()

if(TARGET ordwen-regsvr)
  add_test(NAME e2e_regsvr
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/regsvr.sh $<TARGET_FILE:ordwen-regsvr> $<TARGET_FILE:ordwen> $<TARGET_FILE:ordwen_platform>)
  set_tests_properties(e2e_regsvr PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endif()
