# Build functions shared by every subsystem.
#
# Subsystem libraries are static archives whose objects must all reach every program that links them: many object
# files exist only to register classes by name from static initialisers, and nothing refers to them, so an ordinary
# archive link would drop them. Libraries therefore link each other plainly (CMake orders them), and every program
# made through qv_add_executable, qv_add_tests or qv_add_benchmark also gets each project library of its link closure
# once, inside --whole-archive, ahead of its own objects. The plain copies later on the line then add nothing, so a
# library listed twice by CMake's ordering is never defined twice. The closure is computed when the whole project is
# configured (qv_finish_programs, called last by the top-level CMakeLists.txt), so link order across folders does not
# matter. Project libraries are named qv_<something>; programs must be made through these functions.

# Libraries and test programs compile in batches: most of a file's build time goes to parsing the same headers
# again, so eight files are compiled as one translation unit. Two files of one library or test program must
# therefore not define the same file-local name (a static function, a name of an anonymous namespace, a macro left
# defined); rename one of them, or list the file under SEPARATE, which compiles it on its own.
function(_qv_batch_sources target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # A batch includes the files, so GCC takes a class of one file's anonymous namespace for one in a header and warns
  # that the classes built on it (a test fixture's tests, a registration's holder) have a base or member of internal
  # linkage; in a file of its own that is what every such class does.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(ARGN)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# qv_add_library(<name> [SOURCES files...] [GLOB] [SEPARATE files...] [PUBLIC libs...] [PRIVATE libs...])
#   GLOB adds every .cpp of the calling folder (not its tests/ folder). SEPARATE lists files compiled on their own
#   instead of in a batch.
function(qv_add_library name)
  if(NOT name MATCHES "^qv_")
    message(FATAL_ERROR "qv_add_library: '${name}' must be named qv_<something>")
  endif()
  cmake_parse_arguments(ARG "GLOB" "" "SOURCES;SEPARATE;PUBLIC;PRIVATE" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(APPEND sources ${globbed})
  endif()
  add_library(${name} STATIC ${sources})
  _qv_batch_sources(${name} ${ARG_SEPARATE})
  set_property(GLOBAL APPEND PROPERTY QV_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  # Libraries of the subsystem folders carry their folder's position in the library order; test support made
  # outside those folders has none and is not checked.
  if(DEFINED QV_LAYER)
    set_target_properties(${name} PROPERTIES QV_LAYER ${QV_LAYER} QV_LAYER_FOLDER ${QV_LAYER_FOLDER})
    set_property(GLOBAL APPEND PROPERTY QV_LAYERED_LIBRARIES ${name})
  endif()
  qv_link_libraries(${name} PUBLIC ${ARG_PUBLIC})
  qv_link_libraries(${name} PRIVATE ${ARG_PRIVATE})
endfunction()

# qv_link_libraries(<target> <PUBLIC|PRIVATE|INTERFACE> libs...)
function(qv_link_libraries target scope)
  if(ARGN)
    target_link_libraries(${target} ${scope} ${ARGN})
  endif()
endfunction()

# qv_add_executable(<name> SOURCES files... LIBS libs...)
function(qv_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY QV_PROGRAMS ${name})
endfunction()

# qv_add_tests(<name> [SOURCES files...] [GLOB] [SEPARATE files...] [SERIAL] [TIMEOUT seconds] LIBS libs...)
#   One GoogleTest executable for a subsystem; GLOB takes every .cpp of the calling folder. Each test case becomes
#   a CTest test, listed when CTest runs so that building never needs a display. SERIAL runs its cases alone, for
#   tests that open real windows and contexts on the shared X display and read back what they drew. The files are
#   compiled in batches like a library's; SEPARATE lists files compiled on their own. TIMEOUT (300 s unless given)
#   bounds each case.
function(qv_add_tests name)
  cmake_parse_arguments(ARG "GLOB;SERIAL" "TIMEOUT" "SOURCES;SEPARATE;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  set(sources ${ARG_SOURCES})
  if(ARG_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(APPEND sources ${globbed})
  endif()
  qv_add_executable(${name} SOURCES ${sources}
    LIBS ${ARG_LIBS} qv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  _qv_batch_sources(${name} ${ARG_SEPARATE})
  # The test files themselves are compiled with light optimisation: the code under test is the libraries', built
  # as configured, while a test file is mostly assertion macros, whose optimisation at -O2 costs a quarter of the
  # test programs' build time and wins back far less of it when the tests run.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
  endif()
  set_property(TARGET ${name} PROPERTY QV_TEST_PROGRAM TRUE)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} RUN_SERIAL ${serial})
endfunction()

# qv_add_benchmark(<name> SOURCES files... LIBS libs...)
#   Built with everything else, run by hand: ./build/bench/<name>
function(qv_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  qv_add_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# The project libraries reachable from a target's link libraries, each once. A project INTERFACE target (a list of
# libraries linked together, such as the game program's) is walked through, not linked.
function(_qv_link_closure target out)
  set(seen)
  set(walked)
  get_target_property(pending ${target} LINK_LIBRARIES)
  if(NOT pending)
    set(pending)
  endif()
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(NOT item MATCHES "^qv_" OR NOT TARGET ${item} OR item IN_LIST seen OR item IN_LIST walked)
      continue()
    endif()
    get_target_property(type ${item} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND walked ${item})
    elseif(type STREQUAL "STATIC_LIBRARY")
      list(APPEND seen ${item})
    else()
      continue()
    endif()
    get_target_property(deps ${item} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND pending ${deps})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Refuses a library that links a library of a folder listed after its own: the order is what keeps the libraries
# free of cycles, and a link against it would only show up later as an unresolved symbol or a hidden cycle.
function(_qv_check_library_order)
  get_property(libraries GLOBAL PROPERTY QV_LAYERED_LIBRARIES)
  foreach(lib IN LISTS libraries)
    get_target_property(layer ${lib} QV_LAYER)
    get_target_property(folder ${lib} QV_LAYER_FOLDER)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    if(NOT deps)
      continue()
    endif()
    foreach(dep IN LISTS deps)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
      if(NOT TARGET ${dep})
        continue()
      endif()
      get_target_property(dep_layer ${dep} QV_LAYER)
      if(dep_layer AND dep_layer GREATER layer)
        get_target_property(dep_folder ${dep} QV_LAYER_FOLDER)
        message(FATAL_ERROR "Library '${lib}' (${folder}) links '${dep}' (${dep_folder}), which comes after it in "
          "the library order")
      endif()
    endforeach()
  endforeach()
endfunction()

# Libraries and test programs compile against precompiled headers (GCC builds only): the standard library takes a
# second or two of every batch to parse, GoogleTest two more, and the game's headers (with its test doubles) five
# more. Each header is made once per build, with the options of the targets that use it, and reused by them: the
# game library, the libraries over it and the test programs that link the game's test application use the game's
# headers; every other library and test program the standard library's (and GoogleTest). GCC checks a header
# against each compile's options and falls back to reading the headers again where they differ; -Winvalid-pch says
# so. A source file must still include what it uses: builds without the headers compile it as written.
# The headers are for builds from nothing, such as CI's (setup.sh turns them on there): ccache does not cache a
# compile that reads a precompiled header, so a build that lives on its cache is faster without them. GCC 12 does not
# keep the standard library's "#pragma GCC diagnostic" silencing in a precompiled header, so the three warnings the
# library silences in <string> would be reported on its own code; with the headers they are off.
set(QV_PCH_STD_HEADERS
  <algorithm> <array> <chrono> <climits> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque>
  <filesystem> <fstream> <functional> <iterator> <limits> <map> <memory> <mutex> <new> <numeric> <optional> <set>
  <sstream> <stdexcept> <string> <string_view> <thread> <unordered_map> <utility> <vector>)
set(QV_PCH_GAME_HEADERS
  engine/core/Exception.h engine/core/Archive.h engine/core/Logger.h engine/core/LocaleManager.h
  engine/core/FileManager.h engine/graphics/Graphics.h engine/graphics/DrawContext.h
  engine/graphics/sprites/SpriteInstance.h engine/graphics/sprites/RuntimeSprFile.h engine/graphics/TextRenderer.h
  engine/graphics/Font.h engine/app/Input.h engine/app/GameApplication.h engine/controls/DesktopManager.h
  engine/sound/SampleBank.h sdk/place/PlaceFile.h sdk/place/PlaceQueries.h sdk/place/PlaceObjectKinds.h
  sdk/place/PlaceInstance.h sdk/place/PlaceLayer.h sdk/place/PlaceObject.h sdk/logic/LogicObjects.h
  game/part/PartGame.h game/quest/QuestObject.h game/quest/InventoryPanel.h game/dialogs/screens/ScreenView.h)
set(QV_PCH_GAME_TEST_HEADERS
  tools/content/ChapterContent.h tests/support/ErrorOf.h tests/support/TempDir.h tests/support/LogCapture.h
  tests/support/NullGraphics.h tests/support/GameTestApp.h tests/support/GameDoubles.h
  tests/support/PlaceBuilder.h tests/support/LogicBuilder.h)

# A target that only compiles a precompiled header of the given headers (project headers by their path from the
# repository's root), with the options qv_add_library (LIBRARY) or qv_add_tests (TESTS) gives its targets.
function(_qv_add_pch name kind)
  set(headers)
  foreach(header IN LISTS ARGN)
    if(header MATCHES "^<")
      list(APPEND headers ${header})
    else()
      list(APPEND headers ${PROJECT_SOURCE_DIR}/${header})
    endif()
  endforeach()
  set(source ${CMAKE_BINARY_DIR}/qv_pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Holds the precompiled header ${name}.\n")
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  if(kind STREQUAL "TESTS")
    # A test program is an executable: position-independent as one, not as a library.
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE -fPIE $<$<NOT:$<CONFIG:Debug>>:-O1>)
    target_link_libraries(${name} PRIVATE GTest::gtest)
  endif()
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

function(_qv_use_pch libraries programs)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT QV_PRECOMPILED_HEADERS)
    return()
  endif()
  _qv_add_pch(qv_pch_library LIBRARY ${QV_PCH_STD_HEADERS})
  _qv_add_pch(qv_pch_game_library LIBRARY ${QV_PCH_STD_HEADERS} ${QV_PCH_GAME_HEADERS})
  _qv_add_pch(qv_pch_tests TESTS <gtest/gtest.h> ${QV_PCH_STD_HEADERS})
  _qv_add_pch(qv_pch_game_tests TESTS <gtest/gtest.h> ${QV_PCH_STD_HEADERS} ${QV_PCH_GAME_HEADERS}
    ${QV_PCH_GAME_TEST_HEADERS})
  foreach(target IN LISTS libraries programs)
    get_target_property(is_test ${target} QV_TEST_PROGRAM)
    get_target_property(type ${target} TYPE)
    if(NOT is_test AND NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    # A target built under a sanitizer defines its macro, which no header here was made with.
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options MATCHES "-fsanitize")
      continue()
    endif()
    _qv_link_closure(${target} libs)
    set(pch qv_pch_library)
    if(is_test AND qv_test_game IN_LIST libs)
      set(pch qv_pch_game_tests)
    elseif(is_test)
      set(pch qv_pch_tests)
    elseif(target STREQUAL "qv_game" OR qv_game IN_LIST libs)
      set(pch qv_pch_game_library)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    endif()
  endforeach()
endfunction()

# Puts each program's project libraries inside --whole-archive. Called once, after every folder is configured.
function(qv_finish_programs)
  _qv_check_library_order()
  get_property(programs GLOBAL PROPERTY QV_PROGRAMS)
  get_property(libraries GLOBAL PROPERTY QV_LIBRARIES)
  _qv_use_pch("${libraries}" "${programs}")
  foreach(program IN LISTS programs)
    _qv_link_closure(${program} libs)
    if(libs)
      set(files)
      foreach(lib IN LISTS libs)
        list(APPEND files "$<TARGET_FILE:${lib}>")
      endforeach()
      list(JOIN files " " joined)
      target_link_options(${program} PRIVATE "SHELL:-Wl,--whole-archive ${joined} -Wl,--no-whole-archive")
    endif()
  endforeach()
endfunction()
