# Part of the install step (cmake_install.cmake, which CPack runs to stage
# the release ZIP): signs the installed programs when a certificate is
# configured. Packaging.cmake sets the QUELLMARK_SIGNING_* values and the
# program names before this runs; given to cmake_install.cmake with -D,
# the values there win.
if(NOT QUELLMARK_SIGNING_CERT)
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/sign_file.cmake)
# Not found at configure time when the build was configured without a
# certificate; the empty value set for it would hide what find_program finds.
if(NOT QUELLMARK_OSSLSIGNCODE)
  unset(QUELLMARK_OSSLSIGNCODE)
  find_program(QUELLMARK_OSSLSIGNCODE osslsigncode REQUIRED)
endif()
foreach(program IN LISTS QUELLMARK_SIGNED_PROGRAMS)
  set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${program}")
  message(STATUS "Signing: ${installed}")
  quellmark_sign_file("${installed}" "${QUELLMARK_OSSLSIGNCODE}" "${QUELLMARK_SIGNING_CERT}"
                      "${QUELLMARK_SIGNING_PASSWORD_FILE}" "${QUELLMARK_SIGNING_TIMESTAMP_URL}")
endforeach()
