# Unit tests: every file of tests/unit, linked with the core and the test support.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB ZELT_TEST_SUPPORT CONFIGURE_DEPENDS tests/support/*.cpp)
add_library(zelt32_test_support STATIC ${ZELT_TEST_SUPPORT})
target_include_directories(zelt32_test_support PUBLIC tests)
target_link_libraries(zelt32_test_support PUBLIC zelt32_core GTest::gtest GTest::gmock)

file(GLOB ZELT_UNIT_TESTS CONFIGURE_DEPENDS tests/unit/*.cpp)
add_executable(unit_tests ${ZELT_UNIT_TESTS})
target_link_libraries(unit_tests PRIVATE zelt32_test_support GTest::gtest_main)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60)

# The concurrency tests again under ThreadSanitizer, run from the `tsan` preset's build
# (cmake --preset tsan && cmake --build --preset tsan --target unit_tests); skipped when that
# build is missing.
if(NOT ZELT_SANITIZE)
  set(ZELT_TSAN_UNIT_TESTS ${CMAKE_SOURCE_DIR}/build/tsan/unit_tests)
  add_test(NAME concurrency_under_tsan
    COMMAND sh -c "[ -x '${ZELT_TSAN_UNIT_TESTS}' ] || { echo 'no tsan build'; exit 77; }; \
exec '${ZELT_TSAN_UNIT_TESTS}' --gtest_filter='*Concurrent*'")
  set_tests_properties(concurrency_under_tsan PROPERTIES SKIP_RETURN_CODE 77
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1")
endif()
