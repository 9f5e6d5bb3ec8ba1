# Programs of the Windows test tier (tests/windows/), built by the 64-bit preset and run under
# Wine64 by tests/windows/run.sh.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_executable(zelt32-platform-check tests/windows/platform_check.cpp)
  target_link_libraries(zelt32-platform-check PRIVATE zelt32_core)
  target_link_options(zelt32-platform-check PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(zelt32-platform-check PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()

if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_executable(com_port_check tests/windows/com_port_check.cpp)
  target_link_libraries(com_port_check PRIVATE zelt32_core)
  target_link_options(com_port_check PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(com_port_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()

# The window views under Wine64: tests/windows/form_views.sh, and scripts/screenshots.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_executable(form_views_check tests/windows/form_views_check.cpp
    tests/windows/window_robot.cpp)
  target_include_directories(form_views_check PRIVATE tests)
  target_link_libraries(form_views_check PRIVATE zelt32_core)
  target_link_options(form_views_check PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(form_views_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
