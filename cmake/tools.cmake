# The tools built beside the library.
# zelt32-host: the host harness, beside the library it loads (native and 64-bit Windows; the
# 32-bit DLL cannot run on the build machines).
if(NOT (WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4))
  file(GLOB ZELT_HARNESS_SOURCES CONFIGURE_DEPENDS tools/host/*.cpp)
  # The default night, built into the harness so that it runs from any folder.
  set(ZELT_DEFAULT_NIGHT_FILE ${CMAKE_SOURCE_DIR}/tools/host/nights/default.night)
  file(READ ${ZELT_DEFAULT_NIGHT_FILE} ZELT_DEFAULT_NIGHT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZELT_DEFAULT_NIGHT_FILE})
  configure_file(tools/host/default_night.cpp.in ${CMAKE_BINARY_DIR}/default_night.cpp @ONLY)
  add_executable(zelt32-host ${ZELT_HARNESS_SOURCES} ${CMAKE_BINARY_DIR}/default_night.cpp)
  target_include_directories(zelt32-host PRIVATE tools/host)
  target_link_libraries(zelt32-host PRIVATE zelt32_driver_loader)
  set_target_properties(zelt32-host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(zelt32-host zelt32_telescope)
  if(WIN32)
    target_link_options(zelt32-host PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endif()

# zelt32-pe-check: the shipping check of the Windows DLL, run natively by scripts/test.
if(NOT WIN32)
  add_executable(zelt32-pe-check tools/pe_check/main.cpp tools/pe_check/pe_file.cpp)
  target_link_libraries(zelt32-pe-check PRIVATE zelt32_core)
  set_target_properties(zelt32-pe-check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()

# zelt32-demo: the driver's operations against a controller, run by scripts/demo on the simulator.
if(NOT WIN32)
  add_executable(zelt32-demo tools/demo/main.cpp)
  target_link_libraries(zelt32-demo PRIVATE zelt32_core)
  set_target_properties(zelt32-demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
