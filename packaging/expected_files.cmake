# What an installation holds, below its prefix, for the two layout tests.
# In: WITH_APP, WITH_CTL (whether vantor and vantorctl were built), RULES_DIR,
# MAN_DIR (share/man), COMPLETION_DIR (the bash completions' folder).
# Out: expected_files (sorted), expected_skin_dir.
set(expected_files
    "${RULES_DIR}/70-vantor.rules"
    share/applications/vantor.desktop)
foreach(size 16 32 48 256)
  list(APPEND expected_files share/icons/hicolor/${size}x${size}/apps/vantor.png)
endforeach()
if(WITH_CTL)
  list(APPEND expected_files bin/vantorctl ${MAN_DIR}/man1/vantorctl.1 ${COMPLETION_DIR}/vantorctl)
endif()
if(WITH_APP)
  list(APPEND expected_files bin/vantor lib/vantor/vantor ${MAN_DIR}/man1/vantor.1)
endif()
list(SORT expected_files)
set(expected_skin_dir lib/vantor/png/english)

# Fails unless `files` (paths below the prefix) are the expected ones, with
# the skins below the program.
function(check_files files what)
  set(rest "")
  set(skins 0)
  foreach(file ${files})
    if(file MATCHES "^${expected_skin_dir}/")
      math(EXPR skins "${skins} + 1")
    else()
      list(APPEND rest "${file}")
    endif()
  endforeach()
  list(SORT rest)
  if(NOT "${rest}" STREQUAL "${expected_files}")
    string(REPLACE ";" "\n  " got "${rest}")
    string(REPLACE ";" "\n  " want "${expected_files}")
    message(FATAL_ERROR "${what} holds:\n  ${got}\nexpected:\n  ${want}")
  endif()
  if(WITH_APP AND skins EQUAL 0)
    message(FATAL_ERROR "${what} holds no skins in ${expected_skin_dir}")
  endif()
endfunction()
