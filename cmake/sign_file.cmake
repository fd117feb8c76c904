# Signs Windows programs in place with osslsigncode (Authenticode, SHA-256),
# and stamps each signature with the time from a timestamp server when one
# is given, so that it stays valid after the certificate expires. Included
# by the release steps (which call quellmark_sign_file), or run for one file:
#
#   cmake -DOSSLSIGNCODE=<program> -DCERT=<.pfx> [-DPASSWORD_FILE=<file>]
#         [-DTIMESTAMP_URL=<url>] -DFILE=<program to sign> -P sign_file.cmake
#
# as makensis does for the files it writes. The password is read from its
# file by osslsigncode itself (-readpass): it appears on no command line
# and in no log.
include_guard(GLOBAL)

# quellmark_sign_file(<file> <osslsigncode> <certificate> <password file or ""> <timestamp URL or "">)
function(quellmark_sign_file file osslsigncode cert password_file timestamp_url)
  set(arguments sign -pkcs12 ${cert} -h sha256 -n "Quellmark Vantorel")
  if(password_file)
    list(APPEND arguments -readpass ${password_file})
  endif()
  if(timestamp_url)
    list(APPEND arguments -ts ${timestamp_url})
  endif()
  # osslsigncode writes a new file; it replaces the program only when whole.
  set(signed "${file}.signed")
  file(REMOVE "${signed}")
  execute_process(COMMAND ${osslsigncode} ${arguments} -in ${file} -out ${signed}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    file(REMOVE "${signed}")
    message(FATAL_ERROR "Signing ${file} failed:\n${output}")
  endif()
  file(RENAME "${signed}" "${file}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(required OSSLSIGNCODE CERT FILE)
    if(NOT ${required})
      message(FATAL_ERROR "sign_file: ${required} is not set")
    endif()
  endforeach()
  quellmark_sign_file("${FILE}" "${OSSLSIGNCODE}" "${CERT}" "${PASSWORD_FILE}" "${TIMESTAMP_URL}")
endif()
