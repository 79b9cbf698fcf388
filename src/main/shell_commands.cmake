# Window, offline page, further copy and speech commands.
target_sources(tl_shell PRIVATE
  app_copy.cpp
  entries_shell_commands.cpp
  host_window_ops.cpp
  offline_handler.cpp
  offline_page.cpp
  panel_address.cpp
  speech.cpp
  window_commands.cpp
)
target_link_libraries(tl_shell PUBLIC tl_platform PkgConfig::WEBKIT PkgConfig::GTK PkgConfig::GLIB PkgConfig::ICU)

