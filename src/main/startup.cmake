target_sources(tl_shell PRIVATE
  app_title.cpp
  script_quote.cpp
  ui_language.cpp
  webview_env.cpp
)
target_link_libraries(tl_shell PUBLIC PkgConfig::GLIB)
