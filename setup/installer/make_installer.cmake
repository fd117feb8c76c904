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
math(EXPR disc_kb "${DISC_SIZE} / 1024")
math(EXPR build_kb "${SPACE_MB} * 1024")
# The version as setup compares it with an installed one: X.Y.Z.N for the
# candidate X.Y.Z-rc.N, X.Y.Z.999999 for the release, which follows them all.
if(VERSION MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+)-rc\\.([0-9]+)$")
  set(version_order "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
else()
  set(version_order "${VERSION}.999999")
endif()
set(defines -DVERSION=${VERSION} -DFILE_VERSION=${FILE_VERSION} -DVERSION_ORDER=${version_order} -DSOURCE=${SOURCE} -DPAYLOAD=${PAYLOAD}
            -DDISC_KB=${disc_kb} -DBUILD_KB=${build_kb} -DDEEPEST_PATH=${deepest_path})
if(SIGNING_CERT)
  list(APPEND defines "-DSIGN_COMMAND=${sign_command}")
endif()

# The installer writes its payload file by file (PlaceFile, which waits for
# a file another program holds) and lists each one as it writes it (the list
# the uninstaller and an upgrade remove): a macro made here, from the staged
# payload, once "Select disc image" is part of it.
function(write_payload_list nsh)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${PAYLOAD} ${PAYLOAD}/*)
  list(SORT files)
  set(text "; Made by make_installer.cmake: installs the payload, each file's path\n; written to the list whose handle is given.\n!macro InstallPayload list\n")
  set(current_dir "-")
  foreach(file IN LISTS files)
    get_filename_component(dir "${file}" DIRECTORY)
    string(REPLACE "$" "$$" file_text "${file}")
    string(REPLACE "/" "\\" file_text "${file_text}")
    if(NOT dir STREQUAL current_dir)
      string(REPLACE "$" "$$" dir_text "${dir}")
      string(REPLACE "/" "\\" dir_text "${dir_text}")
      if(dir_text STREQUAL "")
        string(APPEND text "  SetOutPath \"$INSTDIR\"\n")
      else()
        string(APPEND text "  SetOutPath \"$INSTDIR\\${dir_text}\"\n")
      endif()
      set(current_dir "${dir}")
    endif()
    get_filename_component(name "${file}" NAME)
    string(REPLACE "$" "$$" name_text "${name}")
    string(APPEND text "  !insertmacro PlaceFile \"${PAYLOAD}/${file}\" \"${name_text}\"\n"
                       "  FileWriteUTF16LE \${list} \"${file_text}$\\r$\\n\"\n")
  endforeach()
  string(APPEND text "  SetOutPath \"$INSTDIR\"\n!macroend\n")
  file(WRITE ${nsh} "${text}")
endfunction()

get_filename_component(out_dir ${OUTFILE} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
foreach(variant select installer)
  if(variant STREQUAL "select")
    set(args -DSELECT_DISC_ONLY -DOUTFILE=${PAYLOAD}/QuellmarkSelectDisc.exe)
  else()
    set(payload_list ${PAYLOAD}-files.nsh)
    write_payload_list(${payload_list})
    set(args -DOUTFILE=${OUTFILE} -DPAYLOAD_LIST=${payload_list})
  endif()
  # Without the payload's file times the installer is the same bytes in every
  # build of one commit (scripts/check-reproducible).
  execute_process(COMMAND ${MAKENSIS} -V2 -NOCD "-XSetDateSave off" ${defines} ${args} ${SCRIPT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "makensis failed (${variant}):\n${output}")
  endif()
endforeach()
file(SIZE ${OUTFILE} size)
message(STATUS "Installer: ${OUTFILE} (${size} bytes)")
