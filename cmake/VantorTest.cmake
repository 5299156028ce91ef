# vantor_add_test(NAME SOURCES... LIBS... [LABEL label])
# One test executable, registered with CTest test by test, labelled so that
# scripts can pick a subsystem (ctest -L device).
function(vantor_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} vantor_sim_harness GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # A session bus that refuses connections: with none set, libdbus would start
  # one from a forked child of the test (see harness/child_process.h).
  set(props ENVIRONMENT "VANTOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    ENVIRONMENT_MODIFICATION "DBUS_SESSION_BUS_ADDRESS=set:unix:path=/nonexistent/vantor-no-session-bus")
  if(T_LABEL)
    list(APPEND props LABELS ${T_LABEL})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()
