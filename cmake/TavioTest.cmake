# tavio_add_test(NAME SOURCES file... [LIBS lib...] [LABELS label...] [OWN_SESSION])
# One QtTest executable per area, registered with ctest. The test session script sets up the
# temporary home, bus, keyring and X display; each test only picks its platform and labels.
# OWN_SESSION runs the test in a test session of its own, for a test that changes the session
# itself (locks its keyring) while others run beside it.
function(tavio_add_test name)
  cmake_parse_arguments(T "OWN_SESSION" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE TavioTestSupport Qt6::Test ${T_LIBS})
  if(T_OWN_SESSION)
    add_test(NAME ${name} COMMAND env -u TAVIO_IN_SESSION
      ${PROJECT_SOURCE_DIR}/scripts/test-session $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  set(env "TAVIO_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  # Everything renders offscreen, but for the tests that need the session's X display.
  if("x11" IN_LIST T_LABELS)
    list(APPEND env "QT_QPA_PLATFORM=xcb")
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}" TIMEOUT 300)
  # The session has one keyring and one X display: the tests that use either take turns, so that
  # none sees another's items come and go, or loses the focus or the clipboard to it.
  if("keyring" IN_LIST T_LABELS)
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK keyring)
  endif()
  if("x11" IN_LIST T_LABELS)
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK x11-desktop)
  endif()
endfunction()
