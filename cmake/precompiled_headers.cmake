# Precompiled headers: the standard library headers most files include, and Google Test for the
# test programs. Every preset builds the core and most of the tests again from cold, and parsing
# these headers was the larger part of each file's compile time.
set(ZELT_STD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstdint> <functional> <memory> <mutex> <optional>
  <span> <string> <string_view> <vector>)

function(zelt_core_pch target)
  target_precompile_headers(${target} PRIVATE ${ZELT_STD_HEADERS})
endfunction()

# GCC 12 takes std::string's own inlined copies for out-of-bounds writes once the standard
# headers come precompiled (a false positive the system-header rule hid before); the tests, whose
# assertions build many strings, do without that one warning. The core keeps it.
function(zelt_test_pch target)
  target_precompile_headers(${target} PRIVATE ${ZELT_STD_HEADERS} <thread> <map>
    <gtest/gtest.h> <gmock/gmock.h>)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds>)
endfunction()
