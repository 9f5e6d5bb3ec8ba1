# The host library: the exports over the core, and the entry that builds the driver state at
# load. The export list is src/host/exports/Zelt32_Telescope.def (decorated stdcall names for the
# 32-bit DLL); the 64-bit DLL's .def and the native version script are generated from it, so all
# three builds export the same names.
set(ZELT_EXPORTS_DEF ${CMAKE_SOURCE_DIR}/src/host/exports/Zelt32_Telescope.def)
file(STRINGS ${ZELT_EXPORTS_DEF} ZELT_EXPORT_LINES REGEX "^[ \t]+[A-Za-z_0-9]+=")
set(ZELT_EXPORT_NAMES "")
foreach(line IN LISTS ZELT_EXPORT_LINES)
  string(REGEX REPLACE "^[ \t]+([A-Za-z_0-9]+)=.*$" "\\1" name "${line}")
  list(APPEND ZELT_EXPORT_NAMES ${name})
endforeach()
list(LENGTH ZELT_EXPORT_NAMES ZELT_EXPORT_COUNT)
if(NOT ZELT_EXPORT_COUNT EQUAL 54)
  message(FATAL_ERROR "Zelt32_Telescope.def lists ${ZELT_EXPORT_COUNT} exports, not 54")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZELT_EXPORTS_DEF})

file(GLOB ZELT_EXPORT_SOURCES CONFIGURE_DEPENDS src/host/exports/*.cpp)
if(WIN32)
  # Zelt32_LastError and Zelt32_PumpMessages exist for the native harness only.
  list(FILTER ZELT_EXPORT_SOURCES EXCLUDE REGEX "/native_extras\\.cpp$")
endif()
file(GLOB ZELT_ENTRY_SOURCES CONFIGURE_DEPENDS
  src/platform/${ZELT_PLATFORM_DIR}/library_entry_*.cpp)
add_library(zelt32_telescope SHARED ${ZELT_EXPORT_SOURCES} ${ZELT_ENTRY_SOURCES})
target_link_libraries(zelt32_telescope PRIVATE zelt32_core)

if(WIN32)
  enable_language(RC)
  string(REPLACE "." "," ZELT_VERSION_COMMAS "${ZELT32_FILE_VERSION}")
  configure_file(src/platform/win32/version.rc.in ${CMAKE_BINARY_DIR}/version.rc @ONLY)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(ZELT_LIBRARY_DEF ${ZELT_EXPORTS_DEF})
  else()
    set(ZELT_LIBRARY_DEF ${CMAKE_BINARY_DIR}/Zelt32_Telescope64.def)
    list(JOIN ZELT_EXPORT_NAMES "\n  " ZELT_DEF_BODY)
    file(CONFIGURE OUTPUT ${ZELT_LIBRARY_DEF}
      CONTENT "LIBRARY Zelt32_Telescope.dll\nEXPORTS\n  ${ZELT_DEF_BODY}\n")
  endif()
  target_sources(zelt32_telescope PRIVATE ${CMAKE_BINARY_DIR}/version.rc ${ZELT_LIBRARY_DEF})
  set_target_properties(zelt32_telescope PROPERTIES OUTPUT_NAME Zelt32_Telescope PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # Statically linked runtime: nothing but system DLLs beside the product.
  target_link_options(zelt32_telescope PRIVATE -static -static-libgcc -static-libstdc++)
else()
  set(ZELT_VERSION_SCRIPT ${CMAKE_BINARY_DIR}/zelt32_telescope.map)
  list(JOIN ZELT_EXPORT_NAMES ";\n    " ZELT_MAP_BODY)
  file(CONFIGURE OUTPUT ${ZELT_VERSION_SCRIPT} CONTENT
    "{\n  global:\n    ${ZELT_MAP_BODY};\n    Zelt32_LastError;\n    Zelt32_PumpMessages;\n  local: *;\n};\n")
  set_target_properties(zelt32_telescope PROPERTIES OUTPUT_NAME zelt32_telescope
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} LINK_DEPENDS ${ZELT_VERSION_SCRIPT})
  target_link_options(zelt32_telescope PRIVATE -Wl,--version-script=${ZELT_VERSION_SCRIPT}
    -Wl,--no-undefined)
endif()

# How a host loads the library: for the harness and the tests, never linked into the library.
file(GLOB ZELT_LOADER_SOURCES CONFIGURE_DEPENDS
  src/platform/${ZELT_PLATFORM_DIR}/driver_library_*.cpp)
add_library(zelt32_driver_loader STATIC ${ZELT_LOADER_SOURCES})
target_link_libraries(zelt32_driver_loader PUBLIC zelt32_core ${CMAKE_DL_LIBS})
