# Stages the installer's payload (the release layout's programs and text, the
# kit, "Select disc image") and runs makensis twice: first for "Select disc
# image", which the installer carries, then for the installer. Run by the
# installer target with cmake -P; the -D values are listed there. With
# SIGNING_CERT (cmake/Signing.cmake) the staged programs are signed, and
# makensis signs what it writes: "Select disc image", the uninstaller and
# the installer.
if(NOT MAKENSIS)
  message(FATAL_ERROR "makensis was not found: install NSIS (Debian: apt-get install nsis)")
endif()
foreach(required KIT PAYLOAD PROGRAMS OUTFILE)
  if(NOT ${required})
    message(FATAL_ERROR "make_installer: ${required} is not set")
  endif()
endforeach()
if(NOT EXISTS ${KIT}/kit OR NOT EXISTS ${KIT}/game.toml)
  message(FATAL_ERROR "The kit folder ${KIT} has no kit\\ and game.toml")
endif()

file(REMOVE_RECURSE ${PAYLOAD})
file(MAKE_DIRECTORY ${PAYLOAD}/game)
string(REPLACE "|" ";" programs "${PROGRAMS}")
file(COPY ${programs} DESTINATION ${PAYLOAD})
file(COPY_FILE ${LAYOUT_TEXT} "${PAYLOAD}/WHAT GOES WHERE.txt")
file(COPY ${KIT}/kit ${KIT}/game.toml DESTINATION ${PAYLOAD})
# What a kit ships for the game folder (the kernel image); nothing a build
# makes, and no stand-in traces or controls of a test run.
if(EXISTS ${KIT}/game/bios)
  file(COPY ${KIT}/game/bios DESTINATION ${PAYLOAD}/game)
endif()

if(SIGNING_CERT)
  include(${SOURCE}/cmake/sign_file.cmake)
  foreach(program IN LISTS programs)
    get_filename_component(name ${program} NAME)
    quellmark_sign_file(${PAYLOAD}/${name} "${OSSLSIGNCODE}" "${SIGNING_CERT}" "${SIGNING_PASSWORD_FILE}"
                        "${SIGNING_TIMESTAMP_URL}")
  endforeach()
  # The command makensis runs on each file it writes (%1).
  set(sign_command "\"${CMAKE_COMMAND}\" \"-DOSSLSIGNCODE=${OSSLSIGNCODE}\" \"-DCERT=${SIGNING_CERT}\" \"-DPASSWORD_FILE=${SIGNING_PASSWORD_FILE}\" \"-DTIMESTAMP_URL=${SIGNING_TIMESTAMP_URL}\" \"-DFILE=%1\" -P \"${SOURCE}/cmake/sign_file.cmake\"")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/deepest_path.cmake)
quellmark_deepest_path(${PAYLOAD} deepest_path)

# Space asked beyond what the payload takes: the disc image and the build.
math(EXPR space_kb "${DISC_SIZE} / 1024 + ${SPACE_MB} * 1024")
set(defines -DVERSION=${VERSION} -DFILE_VERSION=${FILE_VERSION} -DSOURCE=${SOURCE} -DPAYLOAD=${PAYLOAD}
            -DSPACE_KB=${space_kb} -DDEEPEST_PATH=${deepest_path})
if(SIGNING_CERT)
  list(APPEND defines "-DSIGN_COMMAND=${sign_command}")
endif()

get_filename_component(out_dir ${OUTFILE} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
foreach(variant select installer)
  if(variant STREQUAL "select")
    set(args -DSELECT_DISC_ONLY -DOUTFILE=${PAYLOAD}/QuellmarkSelectDisc.exe)
  else()
    set(args -DOUTFILE=${OUTFILE})
  endif()
  execute_process(COMMAND ${MAKENSIS} -V2 -NOCD ${defines} ${args} ${SCRIPT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "makensis failed (${variant}):\n${output}")
  endif()
endforeach()
file(SIZE ${OUTFILE} size)
message(STATUS "Installer: ${OUTFILE} (${size} bytes)")
