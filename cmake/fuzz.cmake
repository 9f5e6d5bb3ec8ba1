# libFuzzer targets (clang only): configure with ZELT_FUZZ=ON, e.g. the `fuzz` preset. Each
# target has its seed corpus in tests/fuzz/corpus/<name without _fuzz>.
foreach(target reply_fuzz store_file_fuzz settings_file_fuzz pec_file_fuzz)
  add_executable(${target} tests/fuzz/${target}.cpp)
  target_link_libraries(${target} PRIVATE zelt32_core)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()
