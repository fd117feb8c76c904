# The release layout: one folder that a setup program places on a player's
# PC, and a ZIP of it. The programs sit at the top; "kit", "game" and "disc"
# are the folders the launcher and the builder expect, empty here because a
# release's kit, the build and setup fill them.
include_guard(GLOBAL)

install(TARGETS QuellmarkLauncher QuellmarkBuilder QuellmarkDiscImport RUNTIME DESTINATION .)
# Signed where they are installed, with a certificate configured (cmake/Signing.cmake).
install(CODE "
  if(NOT DEFINED QUELLMARK_SIGNING_CERT)
    set(QUELLMARK_SIGNING_CERT [[${QUELLMARK_SIGNING_CERT}]])
    set(QUELLMARK_SIGNING_PASSWORD_FILE [[${QUELLMARK_SIGNING_PASSWORD_FILE}]])
    set(QUELLMARK_SIGNING_TIMESTAMP_URL [[${QUELLMARK_SIGNING_TIMESTAMP_URL}]])
  endif()
  set(QUELLMARK_OSSLSIGNCODE [[${QUELLMARK_OSSLSIGNCODE}]])
  set(QUELLMARK_SIGNED_PROGRAMS [[$<TARGET_FILE_NAME:QuellmarkLauncher>;$<TARGET_FILE_NAME:QuellmarkBuilder>;$<TARGET_FILE_NAME:QuellmarkDiscImport>]])
")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/sign_installed.cmake)
install(DIRECTORY DESTINATION kit)
install(DIRECTORY DESTINATION game)
install(DIRECTORY DESTINATION disc)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/release-layout.txt DESTINATION . RENAME "WHAT GOES WHERE.txt")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME QuellmarkVantorel)
set(CPACK_PACKAGE_VERSION ${QUELLMARK_VERSION})
set(QUELLMARK_PACKAGE_NAME QuellmarkVantorel-${QUELLMARK_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${QUELLMARK_PACKAGE_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# The release ZIP unpacks into the layout the programs expect, and a kit
# dropped into it builds. The check gets the name from our own variable:
# include(CPack) leaves CPACK_PACKAGE_FILE_NAME naming the source package.
add_test(NAME release_package COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-release ${CMAKE_BINARY_DIR}
  ${QUELLMARK_PACKAGE_NAME})
set_tests_properties(release_package PROPERTIES
  LABELS integration
  FIXTURES_REQUIRED wine_prefix
  ENVIRONMENT "${QUELLMARK_TEST_ENVIRONMENT}")

# The installer around the same layout, with a kit and "Select disc image".
add_subdirectory(${CMAKE_SOURCE_DIR}/setup/installer ${CMAKE_BINARY_DIR}/setup/installer)

# The release folder, release/: the ZIP and the setup, their SHA256SUMS and
# BUILD-INFO.txt (cmake/make_release.cmake). Every file in it rebuilds byte
# for byte from the same commit (scripts/check-reproducible).
set(QUELLMARK_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)
add_custom_target(release
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DBUILD=${CMAKE_BINARY_DIR} -DPACKAGE=${QUELLMARK_PACKAGE_NAME}
    -DINSTALLER=${QUELLMARK_INSTALLER} -DVERSION=${QUELLMARK_VERSION} -DRELEASE=${QUELLMARK_RELEASE_DIR}
    -DDISC_SIZE=${QUELLMARK_DISC_SIZE} -DDISC_SHA256=${QUELLMARK_DISC_SHA256} -DDISC_TRACKS=${QUELLMARK_DISC_TRACKS}
    -DDISC_TRACK_SHA256=${QUELLMARK_DISC_TRACK_SHA256}
    -DSETUP_KIT=${QUELLMARK_SETUP_KIT} -DSIGNING_CERT=${QUELLMARK_SIGNING_CERT}
    -P ${CMAKE_SOURCE_DIR}/cmake/make_release.cmake
  VERBATIM)
add_dependencies(release installer)
