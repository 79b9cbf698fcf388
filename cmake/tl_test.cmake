# tl_add_gtest(NAME LABEL <unit|integration|keyring|web> SOURCES ... LIBS ... [ENV k=v ...])
function(tl_add_gtest name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tl_test_spawn_seam GTest::gtest GTest::gmock GTest::gtest_main)
  # Shared test helpers are reached as "support/<helper>.hpp".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The panel origin is a build setting that only the tests name on its own.
  target_compile_definitions(${name} PRIVATE
    TL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TL_BINARY_DIR="${PROJECT_BINARY_DIR}" TL_PANEL_ORIGIN="${TL_PANEL_ORIGIN}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT})
  if(T_ENV)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()

# In the fuzz preset every library is built with coverage counters, so that
# libFuzzer is guided by the code under test and not only by the entry point.
if(TL_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tl_add_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target, built only in the fuzz preset.
function(tl_add_fuzzer name)
  if(NOT TL_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_property(GLOBAL APPEND PROPERTY TL_FUZZERS ${name})
endfunction()
