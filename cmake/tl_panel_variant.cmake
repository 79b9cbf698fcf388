# tl_add_panel_address(<target> APP_PATH <path and query>)
#
# An object library with a built-in panel address on the same panel origin that names another
# panel app, e.g. APP_PATH "/app/terminal?standalone=1". Only the file that holds the address is
# compiled again; linked before the libraries, its object takes the place of the default
# address's library member, so gates, state registration and everything else that reads
# context::panel_start_url() see this address.
function(tl_add_panel_address name)
  cmake_parse_arguments(V "" "APP_PATH" "" ${ARGN})
  if(NOT V_APP_PATH MATCHES "^/")
    message(FATAL_ERROR "tl_add_panel_address(${name}): APP_PATH must start with /")
  endif()
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/src/context/panel_start_url.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE TL_PANEL_START_URL="${TL_PANEL_ORIGIN}${V_APP_PATH}")
endfunction()

# tl_add_panel_variant(<target> APP_PATH <path and query>)
#
# The program again, linked from the same libraries, with the built-in panel address of
# tl_add_panel_address. Meant for test builds, where a real-window test of a panel app runs its
# variant, and for the benchmark of one.
function(tl_add_panel_variant name)
  cmake_parse_arguments(V "" "APP_PATH" "" ${ARGN})
  tl_add_panel_address(${name}_panel_address APP_PATH "${V_APP_PATH}")
  add_executable(${name} ${PROJECT_SOURCE_DIR}/src/main/main.cpp $<TARGET_OBJECTS:${name}_panel_address>)
  target_link_libraries(${name} PRIVATE tl_shell)
endfunction()
