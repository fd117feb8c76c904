# Test plumbing: GoogleTest built from the Debian sources with the MinGW
# toolchain, every test .exe run by ctest through Wine in a dedicated prefix
# inside the build tree. The prefix is created and warmed once per run by the
# fixture "wine_prefix"; without warming, Wine's background services inherit
# the first captured process's pipes and ctest waits forever.
include_guard(GLOBAL)

enable_testing()

set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

set(QUELLMARK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# Every prefix reports Windows 10, the Windows the programs are made for; the
# tests that read the system's version take the one the prefix reports from
# TEST_WINDOWS_VERSION.
set(QUELLMARK_TEST_ENVIRONMENT "WINEPREFIX=${QUELLMARK_WINEPREFIX};WINEDEBUG=-all;TEST_WINDOWS_VERSION=10.0")

add_test(NAME wine_prefix_setup COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix setup ${QUELLMARK_WINEPREFIX})
add_test(NAME wine_prefix_teardown COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix teardown ${QUELLMARK_WINEPREFIX})
set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine_prefix LABELS "unit;integration;window")
set_tests_properties(wine_prefix_teardown PROPERTIES FIXTURES_CLEANUP wine_prefix LABELS "unit;integration;window")

# A second prefix left as Wine makes it (Windows 7), for the few tests that
# show the programs still start and build there.
set(QUELLMARK_DEFAULT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix-default)
set(QUELLMARK_DEFAULT_TEST_ENVIRONMENT "WINEPREFIX=${QUELLMARK_DEFAULT_WINEPREFIX};WINEDEBUG=-all;TEST_WINDOWS_VERSION=6.1")
add_test(NAME wine_default_prefix_setup
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix setup ${QUELLMARK_DEFAULT_WINEPREFIX} default)
add_test(NAME wine_default_prefix_teardown
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix teardown ${QUELLMARK_DEFAULT_WINEPREFIX})
set_tests_properties(wine_default_prefix_setup PROPERTIES FIXTURES_SETUP wine_default_prefix LABELS integration)
set_tests_properties(wine_default_prefix_teardown PROPERTIES FIXTURES_CLEANUP wine_default_prefix LABELS integration)

# quellmark_add_test(<name> LABEL <label> SOURCES <files...> [LIBRARIES <libs...>] [DEPENDS <targets...>])
# Builds a GoogleTest executable and registers it with ctest, run under Wine.
# DEPENDS names further executables the test starts; their paths reach the
# test as QUELLMARK_<TARGET>_EXE compile definitions.
function(quellmark_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBRARIES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quellmark_common GTest::gtest GTest::gtest_main ${ARG_LIBRARIES})
  foreach(dependency IN LISTS ARG_DEPENDS)
    add_dependencies(${name} ${dependency})
    string(TOUPPER ${dependency} upper)
    target_compile_definitions(${name} PRIVATE
      QUELLMARK_${upper}_EXE=L"$<SHELL_PATH:$<TARGET_FILE:${dependency}>>")
  endforeach()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS ${ARG_LABEL}
    FIXTURES_REQUIRED wine_prefix
    ENVIRONMENT "${QUELLMARK_TEST_ENVIRONMENT}")
endfunction()
