# The windowing layer over GTK and WebKitGTK, kept apart so the core above builds without them.
add_library(tl_framework_gtk STATIC
  gtk_host.cpp
  gtk_window.cpp
  local_origin.cpp
  main_thread.cpp
  page_message.cpp
  program_identity.cpp
  run_app.cpp
  web_context.cpp
  website_data.cpp
)
target_include_directories(tl_framework_gtk PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tl_framework_gtk PUBLIC tl_framework tl_context tl_base PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::GLIB)
