# Benchmarks: each file of bench/ is one program linked with the core; they print measured
# figures and ratios and are run by scripts/bench, not by the test suite. The programs that
# drive the simulator program on a pty use the test support's fixture.
file(GLOB ZELT_BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
set(ZELT_BENCH_ON_SIMULATOR pulse_timing position_update goto_error connect_search)
if(NOT TARGET zelt32_sim)
  list(JOIN ZELT_BENCH_ON_SIMULATOR "|" on_simulator)
  list(FILTER ZELT_BENCH_SOURCES EXCLUDE REGEX "/bench/(${on_simulator})\\.cpp$")
endif()
# Measures the links themselves (pty, sockets), with no driver code: Linux only.
if(WIN32)
  list(FILTER ZELT_BENCH_SOURCES EXCLUDE REGEX "/bench/link_write_stalls\\.cpp$")
endif()
foreach(source ${ZELT_BENCH_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(bench_${name} ${source})
  target_link_libraries(bench_${name} PRIVATE zelt32_core)
endforeach()
foreach(name ${ZELT_BENCH_ON_SIMULATOR})
  if(TARGET bench_${name})
    target_link_libraries(bench_${name} PRIVATE zelt32_test_support)
    add_dependencies(bench_${name} zelt32-sim)
  endif()
endforeach()
