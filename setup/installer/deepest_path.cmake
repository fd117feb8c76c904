# The deepest path below an installation folder, for the folder page's
# long-path check (common/tool_path.h): the longest relative path among
# the files the installer places (the staged payload, the kit included) and
# the files the kit's recipe has a build write. The build's files are the
# builder's own list (builder/written_paths.h), read from its source here,
# so the installer and the builder count the same paths.
include_guard(GLOBAL)

set(QUELLMARK_WRITTEN_PATHS_HEADER ${CMAKE_CURRENT_LIST_DIR}/../../builder/written_paths.h)

function(quellmark_longest_path out)
  set(longest "")
  set(longest_length 0)
  foreach(candidate IN LISTS ARGN)
    string(LENGTH "${candidate}" length)
    if(length GREATER longest_length)
      set(longest "${candidate}")
      set(longest_length ${length})
    endif()
  endforeach()
  set(${out} "${longest}" PARENT_SCOPE)
endfunction()

# quellmark_pick(<out> <json> <name>...): the longest text the selector's
# names pick out of the document, as builder/written_paths.h reads them:
# "name[]" each element of an array, "name{}" each key of an object.
function(quellmark_pick out json)
  set(names ${ARGN})
  list(POP_FRONT names name)
  set(how GET)
  if(name MATCHES "^(.*)\\[\\]$")
    set(name "${CMAKE_MATCH_1}")
    set(how EACH)
  elseif(name MATCHES "^(.*)\\{\\}$")
    set(name "${CMAKE_MATCH_1}")
    set(how KEYS)
  endif()
  set(values)
  if(how STREQUAL "GET")
    string(JSON value GET "${json}" ${name})
    if(names)
      quellmark_pick(value "${value}" ${names})
    endif()
    list(APPEND values "${value}")
  else()
    string(JSON count LENGTH "${json}" ${name})
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        if(how STREQUAL "KEYS")
          string(JSON value MEMBER "${json}" ${name} ${i})
        else()
          string(JSON value GET "${json}" ${name} ${i})
          if(names)
            quellmark_pick(value "${value}" ${names})
          endif()
        endif()
        list(APPEND values "${value}")
      endforeach()
    endif()
  endif()
  quellmark_longest_path(longest ${values})
  set(${out} "${longest}" PARENT_SCOPE)
endfunction()

# quellmark_longest_value(<out> <recipe> <selector>): quellmark_pick for a
# selector such as "kernel.captures[].file". A release's recipe lists
# thousands of compile units; their members are read as text, since every
# string(JSON) call parses the whole document again.
function(quellmark_longest_value out recipe selector)
  if(selector MATCHES "^[0-9]+$")
    # Room for a name no recipe gives (the game's own files).
    string(REPEAT "_" ${selector} longest)
  elseif(selector MATCHES "^compile\\.units\\[\\]\\.([a-z_]+)$")
    set(key "${CMAKE_MATCH_1}")
    string(JSON compile GET "${recipe}" compile units)
    string(REGEX MATCHALL "\"${key}\"[ \t\r\n]*:[ \t\r\n]*\"[^\"]*\"" found "${compile}")
    set(values)
    foreach(entry IN LISTS found)
      string(REGEX REPLACE "^.*\"([^\"]*)\"$" "\\1" value "${entry}")
      list(APPEND values "${value}")
    endforeach()
    quellmark_longest_path(longest ${values})
  else()
    string(REPLACE "." ";" names "${selector}")
    quellmark_pick(longest "${recipe}" ${names})
  endif()
  set(${out} "${longest}" PARENT_SCOPE)
endfunction()

# quellmark_written_paths(<out> <recipe>): the builder's templates with the
# recipe's longest names put in.
function(quellmark_written_paths out recipe)
  file(READ ${QUELLMARK_WRITTEN_PATHS_HEADER} header)
  string(REGEX MATCH "writtenPathTemplates\\[\\] = {([^;]*)};" list "${header}")
  string(REGEX MATCHALL "\"[^\"]*\"" templates "${CMAKE_MATCH_1}")
  if(NOT templates)
    message(FATAL_ERROR "No written paths found in ${QUELLMARK_WRITTEN_PATHS_HEADER}")
  endif()
  set(paths)
  foreach(template IN LISTS templates)
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" path "${template}")
    while(path MATCHES "{([^{}]*({})?)}")
      set(selector "${CMAKE_MATCH_1}")
      quellmark_longest_value(value "${recipe}" "${selector}")
      string(REPLACE "{${selector}}" "${value}" path "${path}")
    endwhile()
    list(APPEND paths "${path}")
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# quellmark_deepest_path(<staged payload folder> <output variable>): the
# path with backslashes, as Windows counts it.
function(quellmark_deepest_path payload out)
  file(GLOB_RECURSE candidates RELATIVE ${payload} LIST_DIRECTORIES false ${payload}/*)
  file(READ ${payload}/kit/recipe.json recipe)
  quellmark_written_paths(written "${recipe}")
  list(APPEND candidates ${written})
  quellmark_longest_path(deepest ${candidates})
  string(REPLACE "/" "\\" deepest "${deepest}")
  set(${out} "${deepest}" PARENT_SCOPE)
endfunction()
