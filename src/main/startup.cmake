target_sources(tl_shell PRIVATE
  app_title.cpp
  boot_language.cpp
  context_thread.cpp
  entries_shell.cpp
  fatal_exit.cpp
  init_scripts.cpp
  own_page.cpp
  panel_url.cpp
  readiness.cpp
  script_quote.cpp
  setup_hook.cpp
  splash_watchdog.cpp
  thread_start.cpp
  ui_language.cpp
  webview_env.cpp
)
target_link_libraries(tl_shell PUBLIC tl_framework_gtk tl_platform tl_sysmon PkgConfig::GLIB)

add_executable(tolvi-system-monitor main.cpp)
target_link_libraries(tolvi-system-monitor PRIVATE tl_shell)
