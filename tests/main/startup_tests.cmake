tl_add_gtest(script_quote_test LABEL unit SOURCES script_quote_test.cpp LIBS tl_shell PkgConfig::WEBKIT)
