# Test: the desktop entry passes desktop-file-validate without a word and
# starts vantor with its icon from the settings menus.
find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  message(FATAL_ERROR "desktop-file-validate is missing (desktop-file-utils; scripts/setup installs it)")
endif()
execute_process(COMMAND ${VALIDATE} ${DESKTOP_FILE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate ${DESKTOP_FILE} (status ${status}):\n${out}${err}")
endif()
file(STRINGS ${DESKTOP_FILE} lines)
foreach(wanted "Exec=vantor" "Icon=vantor" "Categories=Settings;HardwareSettings;Qt;")
  list(FIND lines "${wanted}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${DESKTOP_FILE} lacks the line ${wanted}")
  endif()
endforeach()
