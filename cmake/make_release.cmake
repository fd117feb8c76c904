# Writes the release folder, run by the release target with cmake -P:
#
#   <PACKAGE>.zip          the release layout (cmake --install, signed when a
#                          certificate is configured), under one top folder
#   <setup>.exe            the installer target's setup
#   SHA256SUMS             both digests, as sha256sum writes and checks them
#   BUILD-INFO.txt         the commit, SOURCE_DATE_EPOCH, the kit the setup
#                          carries and the Debian packages that made the bytes
#
# Two builds of one commit give the same bytes in every file, whoever makes
# them and wherever: the ZIP takes its entries' times from SOURCE_DATE_EPOCH
# (by default the time of the last commit), in UTC, in one fixed order, with
# fixed permissions and without the builder's user and group.
#
#   cmake -DSOURCE=<repository> -DBUILD=<build folder> -DPACKAGE=<name without .zip>
#         -DINSTALLER=<setup.exe> -DVERSION=<version> -DRELEASE=<folder>
#         -DDISC_SIZE=<bytes> -DDISC_SHA256=<digest> -DDISC_TRACKS=<tracks> -DDISC_TRACK_SHA256=<digests>
#         [-DSETUP_KIT=<kit folder>] [-DSIGNING_CERT=<certificate>] -P make_release.cmake
foreach(required SOURCE BUILD PACKAGE INSTALLER VERSION RELEASE)
  if(NOT ${required})
    message(FATAL_ERROR "make_release: ${required} is not set")
  endif()
endforeach()
find_program(ZIP zip)
if(NOT ZIP)
  message(FATAL_ERROR "zip was not found (Debian: apt-get install zip)")
endif()

function(git output)
  execute_process(COMMAND git -C ${SOURCE} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE text
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    set(text "")
  endif()
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

git(commit rev-parse HEAD)
git(changes status --porcelain --untracked-files=no)
if(commit STREQUAL "")
  set(commit "unknown (not a git checkout)")
elseif(NOT changes STREQUAL "")
  string(APPEND commit " with uncommitted changes")
endif()
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  git(epoch log -1 --format=%ct)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set and the source is not a git checkout: set it to the release's time in seconds since 1970")
endif()

set(stage ${BUILD}/release-stage)
set(top ${stage}/${PACKAGE})
file(REMOVE_RECURSE ${stage} ${RELEASE})
file(MAKE_DIRECTORY ${RELEASE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${top}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Installing the release layout failed:\n${output}")
endif()

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${stage} ${stage}/*)
list(SORT entries)
file(CHMOD_RECURSE ${top} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(list_text "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${stage}/${entry})
    string(APPEND entry "/")
  endif()
  string(APPEND list_text "${entry}\n")
endforeach()
file(WRITE ${BUILD}/release-entries.txt "${list_text}")
execute_process(COMMAND touch -h -d @${epoch} ${entries} WORKING_DIRECTORY ${stage} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Setting the release files' times failed")
endif()
# zip -X leaves out the owner and the extra time fields; the entries come in
# the listed order, with their DOS times in UTC.
set(zip_file ${RELEASE}/${PACKAGE}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${ZIP} -X -q -9 ${zip_file} -@
                WORKING_DIRECTORY ${stage} INPUT_FILE ${BUILD}/release-entries.txt
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Packing ${zip_file} failed:\n${output}")
endif()
file(COPY ${INSTALLER} DESTINATION ${RELEASE})

set(sums "")
foreach(file ${zip_file} ${INSTALLER})
  get_filename_component(name ${file} NAME)
  file(SHA256 ${file} digest)
  string(APPEND sums "${digest}  ${name}\n")
endforeach()
file(WRITE ${RELEASE}/SHA256SUMS "${sums}")

# The packages whose programs or files end up in the bytes.
set(tools "")
foreach(package g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev nsis cmake zip osslsigncode)
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${package} RESULT_VARIABLE result OUTPUT_VARIABLE package_version
                  ERROR_QUIET)
  if(NOT result EQUAL 0 OR package_version STREQUAL "")
    set(package_version "not installed")
  endif()
  string(APPEND tools "  ${package} ${package_version}\n")
endforeach()
# The kit the setup carries, named by what it is (its recipe's version and
# the recipe's digest, which lists the digest of every kit file), never by
# the folder it was configured from: a rebuild with the same kit in another
# folder gives the same bytes, this file included.
set(recipe ${BUILD}/setup/installer/payload/kit/recipe.json)
if(NOT EXISTS ${recipe})
  message(FATAL_ERROR "The installer's payload has no kit recipe: ${recipe}")
endif()
file(READ ${recipe} recipe_text)
string(JSON recipe_version ERROR_VARIABLE recipe_error GET "${recipe_text}" version)
if(recipe_error)
  message(FATAL_ERROR "The kit's recipe names no version: ${recipe_error}")
endif()
file(SHA256 ${recipe} recipe_digest)
if(SETUP_KIT)
  set(kit "a release kit")
else()
  set(kit "the demo kit (make_kit)")
endif()
string(APPEND kit ": kit\\recipe.json of version ${recipe_version}, SHA-256 ${recipe_digest}")
if(SIGNING_CERT)
  set(signed "yes: without their signatures the programs are the unsigned build's")
else()
  set(signed "no")
endif()
execute_process(COMMAND date -u -d @${epoch} "+%Y-%m-%d %H:%M:%S UTC" OUTPUT_VARIABLE epoch_text
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE ${RELEASE}/BUILD-INFO.txt
"Quellmark Vantorel ${VERSION} for Windows x64
Commit: ${commit}
SOURCE_DATE_EPOCH: ${epoch} (${epoch_text})
Configured with: -DQUELLMARK_DISC_SIZE=${DISC_SIZE} -DQUELLMARK_DISC_SHA256=${DISC_SHA256}
                 -DQUELLMARK_DISC_TRACKS=\"${DISC_TRACKS}\"
                 -DQUELLMARK_DISC_TRACK_SHA256=\"${DISC_TRACK_SHA256}\"
The setup carries ${kit}.
Signed: ${signed}
Debian packages it was built with:
${tools}")
message(STATUS "Release: ${RELEASE}\n${sums}")
