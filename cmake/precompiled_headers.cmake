# Precompiled headers for the test programs: Google Test and the standard library headers most
# tests include. Each preset builds its tests from cold, and parsing these headers was most of a
# test file's compile time (about half of it on this machine). The core goes without: its files
# gain less, and GCC 12 then reports the standard library's own inlined copies as out of bounds.
set(ZELT_STD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstdint> <functional> <memory> <mutex> <optional>
  <span> <string> <string_view> <vector>)

# GCC 12 takes std::string's own inlined copies for out-of-bounds writes once the standard
# headers come precompiled (a false positive the system-header rule hid before): the tests do
# without those two warnings.
function(zelt_test_pch target)
  target_precompile_headers(${target} PRIVATE ${ZELT_STD_HEADERS} <thread> <map>
    <gtest/gtest.h> <gmock/gmock.h>)
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds -Wno-stringop-overflow>)
endfunction()
