# Unit tests: every file of tests/unit, linked with the core and the test support.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
# Every test ends: a wait that stops waiting fails its test after this long instead of hanging
# the run. Generous for a loaded 2-core machine: several times the slowest test there.
set(ZELT_TEST_TIMEOUT 300)

file(GLOB ZELT_TEST_SUPPORT CONFIGURE_DEPENDS tests/support/*.cpp)
file(GLOB ZELT_UNIT_TESTS CONFIGURE_DEPENDS tests/unit/*.cpp)
if(NOT TARGET zelt32_sim)
  list(FILTER ZELT_TEST_SUPPORT EXCLUDE REGEX "/tests/support/sim_[^/]*\\.cpp$")
  list(FILTER ZELT_UNIT_TESTS EXCLUDE REGEX "/tests/unit/sim_[^/]*\\.cpp$")
endif()
add_library(zelt32_test_support STATIC ${ZELT_TEST_SUPPORT})
target_include_directories(zelt32_test_support PUBLIC tests)
target_link_libraries(zelt32_test_support PUBLIC zelt32_core GTest::gtest GTest::gmock)
zelt_test_pch(zelt32_test_support)

add_executable(unit_tests ${ZELT_UNIT_TESTS})
zelt_test_pch(unit_tests)
# The Windows reading of a port's open error needs no system header: checked natively too.
if(NOT WIN32)
  target_sources(unit_tests PRIVATE src/platform/win32/open_fault_win32.cpp)
endif()
# The harness's steps parser and the default night built into it (cmake/tools.cmake).
if(TARGET zelt32-host)
  target_sources(unit_tests PRIVATE tools/host/night_steps.cpp ${CMAKE_BINARY_DIR}/default_night.cpp)
  target_include_directories(unit_tests PRIVATE ${CMAKE_SOURCE_DIR} tools/host)
endif()
# The sky-time tests compare with the ERFA library (Debian liberfa-dev); the core never uses it.
find_library(ERFA_LIBRARY erfa REQUIRED)
find_path(ERFA_INCLUDE_DIR erfa.h REQUIRED)
target_include_directories(unit_tests PRIVATE ${ERFA_INCLUDE_DIR})
target_link_libraries(unit_tests PRIVATE zelt32_test_support GTest::gtest_main ${ERFA_LIBRARY})
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ZELT_TEST_TIMEOUT})

# Tests that start threads (timers, pulses, concurrent exchanges, the search thread, a test's
# own threads): a binary of their own, run natively with the rest and again under
# ThreadSanitizer (scripts/test, tier tsan). Those named sim_* run the simulator.
file(GLOB ZELT_RACE_TESTS CONFIGURE_DEPENDS tests/race/*.cpp)
if(NOT TARGET zelt32_sim)
  list(FILTER ZELT_RACE_TESTS EXCLUDE REGEX "/tests/race/sim_[^/]*\\.cpp$")
endif()
add_executable(race_tests ${ZELT_RACE_TESTS})
zelt_test_pch(race_tests)
target_link_libraries(race_tests PRIVATE zelt32_test_support GTest::gtest_main)
gtest_discover_tests(race_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ZELT_TEST_TIMEOUT})

if(TARGET zelt32_sim)
  # The simulator's library for its unit tests, and its program for the tests that run it.
  target_link_libraries(unit_tests PRIVATE zelt32_sim)
  target_link_libraries(race_tests PRIVATE zelt32_sim)
  add_dependencies(race_tests zelt32-sim)
  target_compile_definitions(zelt32_test_support PUBLIC
    ZELT_SIM_PROGRAM="$<TARGET_FILE:zelt32-sim>")
  add_dependencies(unit_tests zelt32-sim)
endif()


# The native library through dlopen, as a host loads it.
target_link_libraries(unit_tests PRIVATE zelt32_driver_loader)
add_dependencies(unit_tests zelt32_telescope)
target_compile_definitions(unit_tests PRIVATE
  ZELT32_LIBRARY_PATH="$<TARGET_FILE:zelt32_telescope>"
  ZELT32_EXPORTS_DEF="${ZELT_EXPORTS_DEF}")

# The harness's scenarios against the native library.
foreach(scenario identify status errors)
  add_test(NAME harness_${scenario} COMMAND zelt32-host ${scenario} --check)
  set_tests_properties(harness_${scenario} PROPERTIES
    ENVIRONMENT "XDG_DOCUMENTS_DIR=${CMAKE_BINARY_DIR}/test-documents" TIMEOUT ${ZELT_TEST_TIMEOUT})
endforeach()

# Integration tests: the driver's operations against the simulator program on a pty.
if(TARGET zelt32_sim)
  file(GLOB ZELT_INTEGRATION_TESTS CONFIGURE_DEPENDS tests/integration/*.cpp)
  add_executable(integration_tests ${ZELT_INTEGRATION_TESTS})
  zelt_test_pch(integration_tests)
  target_link_libraries(integration_tests PRIVATE zelt32_test_support GTest::gtest_main)
  add_dependencies(integration_tests zelt32-sim zelt32-host)
  # The host harness, for the tests of a whole host process.
  target_compile_definitions(integration_tests PRIVATE ZELT_HOST_PROGRAM="$<TARGET_FILE:zelt32-host>")
  # The native library through dlopen, for the test of every export on the simulator.
  target_link_libraries(integration_tests PRIVATE zelt32_driver_loader)
  add_dependencies(integration_tests zelt32_telescope)
  target_compile_definitions(integration_tests PRIVATE
    ZELT32_LIBRARY_PATH="$<TARGET_FILE:zelt32_telescope>")
  gtest_discover_tests(integration_tests DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ZELT_TEST_TIMEOUT})
endif()

# Slices of the fault matrix (scripts/faults writes the whole of it): the line faults during a
# periodic update, and four during the start-up, each through the harness and the simulator.
if(TARGET zelt32_sim)
  add_test(NAME fault_matrix_update COMMAND ${PROJECT_SOURCE_DIR}/scripts/faults
    ${CMAKE_BINARY_DIR}/fault-matrix-update.md update
    "silent attempt partial garble nak delay hangup restart")
  add_test(NAME fault_matrix_startup COMMAND ${PROJECT_SOURCE_DIR}/scripts/faults
    ${CMAKE_BINARY_DIR}/fault-matrix-startup.md startup "silent garble nak hangup")
  # A stop at each instant where a move waits: the slew's start, its second axis, the park, the
  # take-up.
  add_test(NAME fault_matrix_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/faults
    ${CMAKE_BINARY_DIR}/fault-matrix-stop.md stop)
  set_tests_properties(fault_matrix_update fault_matrix_startup fault_matrix_stop PROPERTIES
    ENVIRONMENT "ZELT_BUILD=${CMAKE_BINARY_DIR}" TIMEOUT 180)
endif()
