# Test helpers shared by every test folder.
find_package(GTest REQUIRED)
include(GoogleTest)

# The library path of tests that go through FreeTDS's real CT-Library. Empty
# keeps the scripted Open Client out and lets the run path find the adapter;
# under a sanitizer dlopen is intercepted and the caller's run path no longer
# applies, so there the library folder is named.
if(KESTREL_SANITIZE OR KESTREL_SANITIZE_THREAD)
  set(KESTREL_FREETDS_LIBRARY_PATH ${KESTREL_LIB_DIR})
else()
  set(KESTREL_FREETDS_LIBRARY_PATH "")
endif()

# kestrel_add_test(NAME name LABEL unit|integration SOURCES ... LIBS ... [TIMEOUT s] [ENV k=v ...])
# Each test case runs in its own process (gtest_discover_tests), so process-wide
# state such as the loaded client libraries starts fresh for every case.
function(kestrel_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # The test discovery loses all but the first entry of an ENVIRONMENT list, so
  # the variables are set by running every case (and the discovery) through env.
  if(T_ENV)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${T_ENV}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
endfunction()
