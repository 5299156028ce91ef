# Fails when a file of the core includes a Qt header or an OS header: the core
# is plain C++ on the standard library alone.
file(GLOB_RECURSE files ${SOURCE_DIR}/src/core/*.h ${SOURCE_DIR}/src/core/*.cpp)
set(bad "")
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt|sys/|unistd|fcntl|linux/|poll\\.h|dirent|windows\\.h)")
  if(lines)
    list(APPEND bad "${f}: ${lines}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "platform headers in the core:\n${bad}")
endif()
