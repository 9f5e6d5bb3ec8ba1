# Benchmarks: each file of bench/ is one program linked with the core; they print measured
# figures and ratios and are run by scripts/bench, not by the test suite. The pulse timing runs
# against the simulator program through the test support's fixture.
file(GLOB ZELT_BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
if(NOT TARGET zelt32_sim)
  list(FILTER ZELT_BENCH_SOURCES EXCLUDE REGEX "/bench/pulse_timing\\.cpp$")
endif()
foreach(source ${ZELT_BENCH_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(bench_${name} ${source})
  target_link_libraries(bench_${name} PRIVATE zelt32_core)
endforeach()
if(TARGET bench_pulse_timing)
  target_link_libraries(bench_pulse_timing PRIVATE zelt32_test_support)
  add_dependencies(bench_pulse_timing zelt32-sim)
endif()
