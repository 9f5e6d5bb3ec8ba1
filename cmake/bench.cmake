# Benchmarks: each file of bench/ is one program linked with the core; they print measured
# figures and ratios and are run by hand, not by the test suite.
file(GLOB ZELT_BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
foreach(source ${ZELT_BENCH_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(bench_${name} ${source})
  target_link_libraries(bench_${name} PRIVATE zelt32_core)
endforeach()
