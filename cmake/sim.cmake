# The controller simulator (Linux): the model, protocol and links as a library the tests link,
# and the program around them.
file(GLOB ZELT_SIM_SOURCES CONFIGURE_DEPENDS sim/*.cpp)
list(FILTER ZELT_SIM_SOURCES EXCLUDE REGEX "/sim/main\\.cpp$")
add_library(zelt32_sim STATIC ${ZELT_SIM_SOURCES})
target_include_directories(zelt32_sim PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zelt32_sim PUBLIC zelt32_core)

add_executable(zelt32-sim sim/main.cpp)
target_link_libraries(zelt32-sim PRIVATE zelt32_sim)
