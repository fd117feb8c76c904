# The deepest path below an installation folder, for the folder page's
# long-path check (setup/long_path_check.h): the longest relative path among
# the files the installer places (the staged payload, the kit included) and
# the files the kit's recipe has a build write. The build's folders are the
# builder's: work\generated\<unit source> and work\obj\<unit object>
# (builder/steps/compile_step.cpp), work\kernel\<capture file> and
# game\cache\<cache_dir>\<module or file> (builder/steps/kernel_step.cpp).
# The recompiler's and the overlay compiler's own outputs are not named by
# the recipe; they land in those same folders.
include_guard(GLOBAL)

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

# kernel_names(<out> <kernel section> <key> GET|MEMBER [<member>]): the
# names in the kernel section's array <key> (its values, or their <member>),
# or its object <key> (its keys, with MEMBER).
function(kernel_names out kernel key how)
  string(JSON count LENGTH "${kernel}" ${key})
  set(names)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name ${how} "${kernel}" ${key} ${i} ${ARGN})
      list(APPEND names "${name}")
    endforeach()
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# quellmark_deepest_path(<staged payload folder> <output variable>): the
# path with backslashes, as Windows counts it.
function(quellmark_deepest_path payload out)
  file(GLOB_RECURSE candidates RELATIVE ${payload} LIST_DIRECTORIES false ${payload}/*)
  file(READ ${payload}/kit/recipe.json recipe)

  # A release's recipe lists thousands of units; their sections are read as
  # text, since every string(JSON) call parses the whole document again.
  string(JSON compile GET "${recipe}" compile units)
  foreach(pair "source;work/generated" "object;work/obj")
    list(GET pair 0 key)
    list(GET pair 1 folder)
    string(REGEX MATCHALL "\"${key}\"[ \t\r\n]*:[ \t\r\n]*\"[^\"]*\"" found "${compile}")
    set(values)
    foreach(entry IN LISTS found)
      string(REGEX REPLACE "^.*\"([^\"]*)\"$" "\\1" value "${entry}")
      list(APPEND values "${value}")
    endforeach()
    quellmark_longest_path(value ${values})
    list(APPEND candidates "${folder}/${value}")
  endforeach()

  string(JSON kernel GET "${recipe}" kernel)
  string(JSON cache_dir GET "${kernel}" cache_dir)
  kernel_names(captures "${kernel}" captures GET file)
  kernel_names(modules "${kernel}" modules GET)
  kernel_names(files "${kernel}" files MEMBER)
  list(TRANSFORM captures PREPEND "work/kernel/")
  list(TRANSFORM modules PREPEND "game/cache/${cache_dir}/")
  list(TRANSFORM files PREPEND "game/cache/${cache_dir}/")
  list(APPEND candidates ${captures} ${modules} ${files})

  quellmark_longest_path(deepest ${candidates})
  string(REPLACE "/" "\\" deepest "${deepest}")
  set(${out} "${deepest}" PARENT_SCOPE)
endfunction()
