# The window's tests. The unit tests (bindings, sound files, clips, the land) are part of
# vellicor_tests; the checks of what a person sees run the window under Xvfb.
target_link_libraries(vellicor_tests PRIVATE app_window engine_devices)
target_include_directories(vellicor_tests SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_compile_definitions(vellicor_tests PRIVATE VELLICOR_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(check IN ITEMS level animals keys bite notices terminal)
  add_test(NAME window.${check}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_window.py $<TARGET_FILE:vellicor>
            ${PROJECT_SOURCE_DIR}/scenes ${CMAKE_CURRENT_LIST_DIR}/scenes ${check})
  # The GL and sound drivers are loaded and unloaded at run time, so the leak checker cannot
  # tell their own leftovers from ours; the other sanitizer checks still run.
  set_tests_properties(window.${check} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 PROCESSORS 2
    ENVIRONMENT "LSAN_OPTIONS=detect_leaks=0")
endforeach()
# The UI: texts drawn and on screen at two sizes; a real-input run from the menu into level 1
# and some real play. The screens check renders six runs in software: on a loaded machine it
# needs more than the default time (a quiet one takes about a minute).
foreach(check IN ITEMS screens clicks)
  add_test(NAME window.ui.${check}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/ui_check.py $<TARGET_FILE:vellicor>
            ${PROJECT_SOURCE_DIR}/scenes ${check})
  set_tests_properties(window.ui.${check} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 PROCESSORS 2
    ENVIRONMENT "LSAN_OPTIONS=detect_leaks=0")
endforeach()
set_tests_properties(window.ui.screens PROPERTIES TIMEOUT 900)
# The settings panel by real clicks and keys: its texts drawn, a volume and a key written.
add_test(NAME window.settings
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/settings_check.py $<TARGET_FILE:vellicor>
          ${PROJECT_SOURCE_DIR}/scenes)
set_tests_properties(window.settings PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 PROCESSORS 2
  ENVIRONMENT "LSAN_OPTIONS=detect_leaks=0")
