# The INDI driver indi_zelt32 (src/indi). Its parts that need no INDI header (the core's host
# thread, the Ui, the conversions) form a library built on every native build, so the unit
# tests reach them; the driver program is built only where libindi-dev and libnova-dev are.
file(GLOB ZELT_INDI_CORE_SOURCES CONFIGURE_DEPENDS src/indi/*.cpp)
list(FILTER ZELT_INDI_CORE_SOURCES EXCLUDE REGEX "/src/indi/(zelt_telescope|indi_main)\\.cpp$")
add_library(zelt32_indi_core STATIC ${ZELT_INDI_CORE_SOURCES})
target_link_libraries(zelt32_indi_core PUBLIC zelt32_core)
if(TARGET unit_tests)
  target_link_libraries(unit_tests PRIVATE zelt32_indi_core)
  target_link_libraries(race_tests PRIVATE zelt32_indi_core)
endif()

find_path(LIBINDI_INCLUDE_DIR libindi/inditelescope.h)
find_path(LIBNOVA_INCLUDE_DIR libnova/libnova.h)
# The driver library holds main() and the INDI entry points; its pkg-config file links nothing.
find_library(INDIDRIVER_LIBRARY indidriver)
find_library(NOVA_LIBRARY nova)
if(LIBINDI_INCLUDE_DIR AND LIBNOVA_INCLUDE_DIR AND INDIDRIVER_LIBRARY AND NOVA_LIBRARY)
  add_executable(indi_zelt32 src/indi/zelt_telescope.cpp src/indi/indi_main.cpp)
  target_include_directories(indi_zelt32 SYSTEM PRIVATE ${LIBINDI_INCLUDE_DIR}
                             ${LIBINDI_INCLUDE_DIR}/libindi ${LIBNOVA_INCLUDE_DIR})
  target_link_libraries(indi_zelt32 PRIVATE zelt32_indi_core ${INDIDRIVER_LIBRARY}
                        ${NOVA_LIBRARY})
  set_target_properties(indi_zelt32 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  include(GNUInstallDirs)
  install(TARGETS indi_zelt32 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # KStars lists the drivers of the XML files in the INDI data folder: the folder of the INDI
  # installation built against (/usr/share/indi on Debian), whatever the install prefix.
  find_path(ZELT_INDI_DATA_DIR drivers.xml PATHS /usr/share/indi /usr/local/share/indi
            NO_DEFAULT_PATH DOC "Folder of the INDI driver lists KStars reads")
  if(NOT ZELT_INDI_DATA_DIR)
    set(ZELT_INDI_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/indi)
  endif()
  install(FILES src/indi/indi_zelt32.xml DESTINATION ${ZELT_INDI_DATA_DIR})
else()
  message(STATUS "indi_zelt32 not built: libindi-dev and libnova-dev are needed")
endif()
