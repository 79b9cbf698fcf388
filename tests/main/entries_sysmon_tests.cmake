tl_add_gtest(main_entries_sysmon_test LABEL unit SOURCES entries_sysmon_test.cpp LIBS tl_shell)
