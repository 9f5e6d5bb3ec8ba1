# Windows test programs (win64 preset), run under Wine by tests/windows/*.sh.
add_executable(com_port_check tests/windows/com_port_check.cpp)
target_link_libraries(com_port_check PRIVATE zelt32_core)
set_target_properties(com_port_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# Statically linked runtime: runs in a bare Wine prefix.
target_link_options(com_port_check PRIVATE -static -static-libgcc -static-libstdc++)
