# Benchmarks: each file of bench/ is one program linked with the core; they print measured
# figures and ratios and are run by scripts/bench, not by the test suite. The pulse timing runs
# against the simulator program through the test support's fixture.
file(GLOB ZELT_BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
if(NOT TARGET zelt32_sim)
  list(FILTER ZELT_BENCH_SOURCES EXCLUDE REGEX "/bench/(pulse_timing|position_update)\\.cpp$")
endif()
foreach(source ${ZELT_BENCH_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(bench_${name} ${source})
  target_link_libraries(bench_${name} PRIVATE zelt32_core)
endforeach()
foreach(name pulse_timing position_update)
  if(TARGET bench_${name})
    target_link_libraries(bench_${name} PRIVATE zelt32_test_support)
    add_dependencies(bench_${name} zelt32-sim)
  endif()
endforeach()
