# The 32-bit core tier (preset core32): the portable core and the unit tests that need neither
# the simulator's process, a pty, the loaded library, processes killed at random moments (their timing
# under the emulator finds no kill point) nor a library of the build machine (ERFA, INDI),
# with Google Test built from Debian's sources for the target.
enable_testing()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB ZELT_CORE32_SUPPORT CONFIGURE_DEPENDS tests/support/*.cpp)
list(FILTER ZELT_CORE32_SUPPORT EXCLUDE REGEX "/tests/support/(sim_[^/]*|pty_responder)\\.cpp$")
file(GLOB ZELT_CORE32_TESTS CONFIGURE_DEPENDS tests/unit/*.cpp)
list(FILTER ZELT_CORE32_TESTS EXCLUDE REGEX
  "/tests/unit/(sim_[^/]*|library|indi_driver|night_steps|sidereal|file_durability)_test\\.cpp$")

add_library(zelt32_test_support STATIC ${ZELT_CORE32_SUPPORT})
target_include_directories(zelt32_test_support PUBLIC tests)
target_link_libraries(zelt32_test_support PUBLIC zelt32_core gtest gmock)
zelt_test_pch(zelt32_test_support)

# The controller model in the same process, on the fake clock: the connection's start-up,
# update, park and close run against it as in the native build (the simulator's own tests and
# its links stay native).
include(cmake/sim.cmake)
list(APPEND ZELT_CORE32_TESTS ${PROJECT_SOURCE_DIR}/tests/unit/sim_connection_update_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/race/sim_connection_startup_test.cpp)

add_executable(core32_unit_tests ${ZELT_CORE32_TESTS})
zelt_test_pch(core32_unit_tests)
# The Windows open-error mapping is plain numbers, checked on every build (as in tests.cmake).
target_sources(core32_unit_tests PRIVATE src/platform/win32/open_fault_win32.cpp)
target_link_libraries(core32_unit_tests PRIVATE zelt32_test_support zelt32_sim gtest_main)
# The emulator starts slowly: one run of the whole binary, not one per test.
# The two-writer store test locks its file across processes, which the emulator's lock calls do
# not carry: it spins there; it runs natively. So do the two start-ups by port search: a thread
# started under the emulator (the search's probes) never comes back from its creation.
add_test(NAME core32_unit_tests COMMAND core32_unit_tests --gtest_brief=1
  "--gtest_filter=-RegeditStoreTest.TwoProcessesWritingAtOnceLoseNoValue:ConnectionStartup.ControllerNotFoundIsToldWithoutRaising:ConnectionStartup.SearchFindsTheControllerOnTheListedPort")
set_tests_properties(core32_unit_tests PROPERTIES TIMEOUT 1500)
