# Signing a release. Configured with a code-signing certificate,
#
#   cmake --preset windows -DQUELLMARK_SIGNING_CERT=<file.pfx>
#         -DQUELLMARK_SIGNING_PASSWORD_FILE=<file holding its password>
#         [-DQUELLMARK_SIGNING_TIMESTAMP_URL=<RFC 3161 timestamp server>]
#
# the release targets sign what they ship: the release ZIP's three programs
# (when they are installed into its layout), and in the installer the three
# programs, "Select disc image", the uninstaller and the setup itself. The
# programs in bin/, which the tests run, stay as the compiler made them.
# Without a certificate nothing is signed and nothing changes.
include_guard(GLOBAL)

set(QUELLMARK_SIGNING_CERT "" CACHE FILEPATH "Code-signing certificate (.pfx) the release targets sign with; empty: unsigned")
set(QUELLMARK_SIGNING_PASSWORD_FILE "" CACHE FILEPATH "File holding the certificate's password")
set(QUELLMARK_SIGNING_TIMESTAMP_URL "" CACHE STRING "RFC 3161 timestamp server for the signatures; empty: none")
set(QUELLMARK_SIGN_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/sign_file.cmake)

if(QUELLMARK_SIGNING_CERT)
  find_program(QUELLMARK_OSSLSIGNCODE osslsigncode)
  if(NOT QUELLMARK_OSSLSIGNCODE)
    message(FATAL_ERROR "QUELLMARK_SIGNING_CERT is set, but osslsigncode was not found (Debian: apt-get install osslsigncode)")
  endif()
  foreach(file QUELLMARK_SIGNING_CERT QUELLMARK_SIGNING_PASSWORD_FILE)
    if(${file} AND NOT EXISTS ${${file}})
      message(FATAL_ERROR "${file}: ${${file}} does not exist")
    endif()
  endforeach()
endif()
