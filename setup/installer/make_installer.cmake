# Stages the installer's payload (the release layout's programs and text, the
# kit, "Select disc image"), writes the script's facts and the list of the
# payload's files with make_setup_facts, and runs makensis twice: first for
# "Select disc image", which the installer carries, then for the installer.
# Run by the installer target with cmake -P; the -D values are listed there. With
# SIGNING_CERT (cmake/Signing.cmake) the staged programs are signed, and
# makensis signs what it writes: "Select disc image", the uninstaller and
# the installer.
if(NOT MAKENSIS)
  message(FATAL_ERROR "makensis was not found: install NSIS (Debian: apt-get install nsis)")
endif()
foreach(required KIT PAYLOAD PROGRAMS ENGINE FACTS_PROGRAM OUTFILE)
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

# The demo's stand-in tools trace every run for the tests; in an installation
# made by setup they do not, so that its uninstall leaves nothing of theirs.
if(DEMO_KIT)
  set(standin_controls)
  foreach(stem quorrix-game gcc g++ python QuellmarkVantorel)
    string(APPEND standin_controls "${stem}.trace=off\n")
  endforeach()
  foreach(folder kit/recompiler kit/toolchain/bin kit/python game)
    if(EXISTS ${PAYLOAD}/${folder})
      file(APPEND ${PAYLOAD}/${folder}/standin-control.txt "${standin_controls}")
    endif()
  endforeach()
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

# The facts the script takes (setup/installer_facts.h) and the list of the
# files it carries are written by a program of ours, under Wine when
# cross-compiling, in a prefix of its own.
set(facts_prefix ${PAYLOAD}-wineprefix)
# Stops with the message, and the facts program's prefix with it.
function(fail_making_installer message)
  if(EMULATOR)
    execute_process(COMMAND ${SOURCE}/scripts/wine-prefix teardown ${facts_prefix})
  endif()
  message(FATAL_ERROR "${message}")
endfunction()
function(run_facts_program)
  if(EMULATOR)
    set(command ${CMAKE_COMMAND} -E env WINEPREFIX=${facts_prefix} WINEDEBUG=-all ${EMULATOR})
    set(paths)
    foreach(argument IN LISTS ARGN)
      if(IS_ABSOLUTE "${argument}")
        list(APPEND paths "Z:${argument}")
      else()
        list(APPEND paths "${argument}")
      endif()
    endforeach()
  else()
    set(command)
    set(paths ${ARGN})
  endif()
  execute_process(COMMAND ${command} ${FACTS_PROGRAM} ${paths} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    fail_making_installer("make_setup_facts failed:\n${output}")
  endif()
endfunction()
if(EMULATOR)
  execute_process(COMMAND ${SOURCE}/scripts/wine-prefix setup ${facts_prefix} OUTPUT_QUIET)
endif()
get_filename_component(engine_name ${ENGINE} NAME)
set(facts ${PAYLOAD}-facts.nsh)
set(payload_list ${PAYLOAD}-files.txt)
run_facts_program(${PAYLOAD} ${facts} ${engine_name})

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
            -DDISC_KB=${disc_kb} -DBUILD_KB=${build_kb} -DFACTS=${facts})
if(SIGNING_CERT)
  list(APPEND defines "-DSIGN_COMMAND=${sign_command}")
endif()

get_filename_component(out_dir ${OUTFILE} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
foreach(variant select installer)
  if(variant STREQUAL "select")
    set(args -DSELECT_DISC_ONLY -DOUTFILE=${PAYLOAD}/QuellmarkSelectDisc.exe)
  else()
    # "Select disc image" is part of the payload now: the list names it.
    run_facts_program(--list ${PAYLOAD} ${payload_list})
    set(args -DOUTFILE=${OUTFILE} -DPAYLOAD_LIST=${payload_list})
  endif()
  # Without the payload's file times the installer is the same bytes in every
  # build of one commit (scripts/check-reproducible).
  execute_process(COMMAND ${MAKENSIS} -V2 -NOCD "-XSetDateSave off" ${defines} ${args} ${SCRIPT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    fail_making_installer("makensis failed (${variant}):\n${output}")
  endif()
endforeach()
if(EMULATOR)
  execute_process(COMMAND ${SOURCE}/scripts/wine-prefix teardown ${facts_prefix})
endif()
file(SIZE ${OUTFILE} size)
message(STATUS "Installer: ${OUTFILE} (${size} bytes)")
