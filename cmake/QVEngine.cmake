# Build functions shared by every subsystem.
#
# Subsystem libraries are static archives that are always linked whole: many of their object files exist only to
# register classes by name from static initialisers, and nothing else refers to them, so an ordinary archive link
# would drop them. Every project library is named qv_<something>; qv_link_libraries wraps each such name in the
# linker's whole-archive feature (decided by name, so a library may be linked before its folder is configured).
# Link project libraries only through these functions, never with a bare target_link_libraries, or CMake sees one
# archive linked two ways and refuses.

# qv_add_library(<name> [SOURCES files...] [GLOB] [PUBLIC libs...] [PRIVATE libs...])
#   GLOB adds every .cpp of the calling folder (not its tests/ folder).
function(qv_add_library name)
  if(NOT name MATCHES "^qv_")
    message(FATAL_ERROR "qv_add_library: '${name}' must be named qv_<something>")
  endif()
  cmake_parse_arguments(ARG "GLOB" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(APPEND sources ${globbed})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  qv_link_libraries(${name} PUBLIC ${ARG_PUBLIC})
  qv_link_libraries(${name} PRIVATE ${ARG_PRIVATE})
endfunction()

# qv_link_libraries(<target> <PUBLIC|PRIVATE|INTERFACE> libs...)
function(qv_link_libraries target scope)
  set(items)
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^qv_")
      list(APPEND items "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    else()
      list(APPEND items ${lib})
    endif()
  endforeach()
  if(items)
    target_link_libraries(${target} ${scope} ${items})
  endif()
endfunction()

# qv_add_tests(<name> [SOURCES files...] [GLOB] LIBS libs...)
#   One GoogleTest executable for a subsystem; GLOB takes every .cpp of the calling folder. Each test case becomes
#   a CTest test, listed when CTest runs so that building never needs a display.
function(qv_add_tests name)
  cmake_parse_arguments(ARG "GLOB" "" "SOURCES;LIBS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(APPEND sources ${globbed})
  endif()
  add_executable(${name} ${sources})
  qv_link_libraries(${name} PRIVATE ${ARG_LIBS} qv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 300)
endfunction()

# qv_add_benchmark(<name> SOURCES files... LIBS libs...)
#   Built with everything else, run by hand: ./build/bench/<name>
function(qv_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  qv_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
