ordwen_add_script_test(e2e_units ${CMAKE_CURRENT_LIST_DIR}/units.js)
