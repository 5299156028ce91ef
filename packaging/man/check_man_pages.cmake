# Test: every manual page was made, groff renders it without a single warning
# (-ww: all of them), and it carries the sections that do not come from the
# program's --help.
find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "groff is missing (groff-base; scripts/setup installs it)")
endif()
if(PAGES STREQUAL "")
  message(FATAL_ERROR "no manual page to check")
endif()
foreach(page ${PAGES})
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "${page} was not made")
  endif()
  # -k: through preconv, as man does; -P-cbou: plain text, no emphasis.
  execute_process(COMMAND ${GROFF} -k -ww -man -Tutf8 -P-cbou ${page}
    RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff -ww -man ${page} (status ${status}):\n${warnings}")
  endif()
  get_filename_component(program ${page} NAME_WE)
  foreach(wanted "\n +${program} +- [a-z]" "\nEXIT STATUS\n +0 +done\n" "\nFILES\n"
                 "[$]XDG_CONFIG_HOME/vantor/")
    if(NOT text MATCHES "${wanted}")
      string(REPLACE "\n" "\\n" wanted "${wanted}")
      message(FATAL_ERROR "${page} has nothing that matches ${wanted}:\n${text}")
    endif()
  endforeach()
endforeach()
