# The launcher's window, pages, build runner and unattended screenshot form,
# added to quellmark_launcher_core and QuellmarkLauncher, plus their tests.
# Included at the end of launcher/CMakeLists.txt.
set(QUELLMARK_WINDOW_DIR ${CMAKE_CURRENT_LIST_DIR})

target_sources(quellmark_launcher_core PRIVATE
  ${QUELLMARK_WINDOW_DIR}/actions.cpp
  ${QUELLMARK_WINDOW_DIR}/bitmap_file.cpp
  ${QUELLMARK_WINDOW_DIR}/build_line_parser.cpp
  ${QUELLMARK_WINDOW_DIR}/build_runner.cpp
  ${QUELLMARK_WINDOW_DIR}/click_zones.cpp
  ${QUELLMARK_WINDOW_DIR}/drawing.cpp
  ${QUELLMARK_WINDOW_DIR}/home_page.cpp
  ${QUELLMARK_WINDOW_DIR}/input_routing.cpp
  ${QUELLMARK_WINDOW_DIR}/interactive.cpp
  ${QUELLMARK_WINDOW_DIR}/paint_window.cpp
  ${QUELLMARK_WINDOW_DIR}/screenshot.cpp
  ${QUELLMARK_WINDOW_DIR}/widgets.cpp
  ${QUELLMARK_WINDOW_DIR}/window.cpp
  ${QUELLMARK_WINDOW_DIR}/settings/controls_page.cpp
  ${QUELLMARK_WINDOW_DIR}/settings/settings_page.cpp)
target_link_libraries(quellmark_launcher_core PUBLIC gdi32 user32 dwmapi shell32)

# Icon, manifest and version block, compiled with windres; the manifest
# carries the version, so it is generated.
set(QUELLMARK_MANIFEST_DIR ${CMAKE_CURRENT_BINARY_DIR}/res)
configure_file(${QUELLMARK_WINDOW_DIR}/res/launcher.manifest.in ${QUELLMARK_MANIFEST_DIR}/launcher.manifest @ONLY)
target_sources(QuellmarkLauncher PRIVATE ${QUELLMARK_WINDOW_DIR}/res/launcher.rc)
target_include_directories(QuellmarkLauncher PRIVATE ${QUELLMARK_WINDOW_DIR}/res ${QUELLMARK_MANIFEST_DIR})
set_property(SOURCE ${QUELLMARK_WINDOW_DIR}/res/launcher.rc APPEND PROPERTY OBJECT_DEPENDS
  ${QUELLMARK_WINDOW_DIR}/res/launcher.ico ${QUELLMARK_MANIFEST_DIR}/launcher.manifest
  ${QUELLMARK_GENERATED_DIR}/quellmark_version.h)

quellmark_add_test(launcher_resources_test LABEL unit
  SOURCES ${QUELLMARK_WINDOW_DIR}/res/resources_test.cpp
  LIBRARIES version
  DEPENDS QuellmarkLauncher)

quellmark_add_test(launcher_window_unit_test LABEL unit
  SOURCES
    ${QUELLMARK_WINDOW_DIR}/bitmap_file_test.cpp
    ${QUELLMARK_WINDOW_DIR}/build_line_parser_test.cpp
    ${QUELLMARK_WINDOW_DIR}/build_runner_test.cpp
    ${QUELLMARK_WINDOW_DIR}/home_page_test.cpp
    ${QUELLMARK_WINDOW_DIR}/settings/controls_page_test.cpp
    ${QUELLMARK_WINDOW_DIR}/settings/settings_page_test.cpp
  LIBRARIES quellmark_launcher_core)

# Paint and start-up times (bench/launcher_window.sh); never part of the test run.
add_executable(launcher_window_bench ${PROJECT_SOURCE_DIR}/bench/launcher_window_bench.cpp)
target_link_libraries(launcher_window_bench PRIVATE quellmark_launcher_core)
target_link_options(launcher_window_bench PRIVATE -municode)
set_target_properties(launcher_window_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

