# libFuzzer targets (clang only): configure with ZELT_FUZZ=ON, e.g. the `fuzz` preset.
add_executable(reply_fuzz tests/fuzz/reply_fuzz.cpp)
target_link_libraries(reply_fuzz PRIVATE zelt32_core)
target_link_options(reply_fuzz PRIVATE -fsanitize=fuzzer)
