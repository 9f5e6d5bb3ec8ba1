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
# The sky-time tests compare with the ERFA library (Debian liberfa-dev); the core never uses it.
find_library(ERFA_LIBRARY erfa REQUIRED)
find_path(ERFA_INCLUDE_DIR erfa.h REQUIRED)
target_include_directories(unit_tests PRIVATE ${ERFA_INCLUDE_DIR})
target_link_libraries(unit_tests PRIVATE zelt32_test_support GTest::gtest_main ${ERFA_LIBRARY})
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60)
