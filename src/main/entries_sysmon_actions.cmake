# Dispatcher entries of the system monitor's process actions, script lists and GPU figures.
target_sources(tl_shell PRIVATE entries_sysmon_actions.cpp)
target_link_libraries(tl_shell PUBLIC tl_sysmon)
