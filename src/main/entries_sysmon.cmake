# Dispatcher entries of the system monitor's commands.
target_sources(tl_shell PRIVATE entries_sysmon.cpp)
target_link_libraries(tl_shell PUBLIC tl_sysmon)
target_sources(tl_shell PRIVATE sysmon_worker.cpp)
