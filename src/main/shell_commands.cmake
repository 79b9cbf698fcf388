# Window, offline page, further copy and speech commands.
target_sources(tl_shell PRIVATE
  offline_handler.cpp
  offline_page.cpp
  panel_address.cpp
  window_commands.cpp
)
target_link_libraries(tl_shell PUBLIC PkgConfig::WEBKIT PkgConfig::GTK PkgConfig::GLIB)
