# The host library: the exports over the core.
file(GLOB ZELT_EXPORT_SOURCES CONFIGURE_DEPENDS src/host/exports/*.cpp)
add_library(zelt32_telescope SHARED ${ZELT_EXPORT_SOURCES})
target_link_libraries(zelt32_telescope PRIVATE zelt32_core)
if(WIN32)
  set_target_properties(zelt32_telescope PROPERTIES OUTPUT_NAME Zelt32_Telescope PREFIX "")
  # Statically linked runtime: nothing but system DLLs beside the product.
  target_link_options(zelt32_telescope PRIVATE -static -static-libgcc -static-libstdc++)
else()
  set_target_properties(zelt32_telescope PROPERTIES OUTPUT_NAME zelt32_telescope)
endif()
