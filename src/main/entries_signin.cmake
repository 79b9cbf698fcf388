# Dispatcher entries of the shared sign-in commands, the start-up sign-in, the sign-out watch and the one-shot modes.
target_sources(tl_shell PRIVATE entries_signin.cpp)
target_link_libraries(tl_shell PUBLIC tl_signin)
