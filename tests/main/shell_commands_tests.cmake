tl_add_gtest(main_offline_page_test LABEL unit SOURCES offline_page_test.cpp LIBS tl_shell)
tl_add_gtest(main_window_commands_test LABEL unit SOURCES window_commands_test.cpp LIBS tl_shell)
tl_add_gtest(main_speech_test LABEL unit SOURCES speech_test.cpp LIBS tl_shell)
tl_add_gtest(main_app_copy_test LABEL unit SOURCES app_copy_test.cpp LIBS tl_shell)
