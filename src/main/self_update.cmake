# The self-update commands over the update download slot.
target_sources(tl_shell PRIVATE self_update.cpp)
target_link_libraries(tl_shell PUBLIC tl_quarn)
