# The application manifest every program of ours carries, written once in
# cmake/program.manifest.in: run as the invoking user, Windows 10 and later,
# and long-path aware, so that an installation folder deep enough to pass
# 260 characters works wherever Windows' long-path switch is on. Only the
# windowed launcher asks for per-monitor DPI awareness.
#
# No manifest declares UTF-8 as the active code page: the builder and the
# disc import ask GetACP which code page the toolchain reads its arguments
# in, and a UTF-8 manifest would make GetACP answer for them, not for the tools.
include_guard(GLOBAL)

# quellmark_configure_manifest(<output file> <assembly name> <description> [PER_MONITOR_DPI])
function(quellmark_configure_manifest output manifest_name manifest_description)
  cmake_parse_arguments(ARG "PER_MONITOR_DPI" "" "" ${ARGN})
  set(manifest_dpi "")
  if(ARG_PER_MONITOR_DPI)
    set(manifest_dpi "
      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>
      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.manifest.in ${output} @ONLY)
endfunction()

# quellmark_add_console_manifest(<target> <assembly name> <description>)
# For a program without resources of its own: the manifest and a resource
# script holding only it, compiled into the target.
function(quellmark_add_console_manifest target manifest_name manifest_description)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/manifest)
  quellmark_configure_manifest(${dir}/${target}.manifest ${manifest_name} "${manifest_description}")
  file(CONFIGURE OUTPUT ${dir}/${target}.rc CONTENT
    "#include <windows.h>\nCREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${dir}/${target}.manifest\"\n")
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
  set_property(SOURCE ${dir}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS ${dir}/${target}.manifest)
endfunction()
