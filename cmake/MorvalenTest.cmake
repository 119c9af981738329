# morvalen_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
#
# One GoogleTest program. Natively every test case becomes its own ctest entry
# (label "native"); in the Windows build the program runs as one entry under
# Wine through the cross-compiling emulator (label "wine").
include(GoogleTest)

# Options for the test programs' own sources only, after the tree's: CI
# compiles them at -O1, as they are built once and run once; the code they
# test is built as the programs have it.
set(MORVALEN_TEST_COMPILE_OPTIONS "" CACHE STRING "Extra compile options of the GoogleTest programs' own sources")

if(WIN32 AND NOT TARGET GTest::gtest_main)
  # The Debian googletest sources build with mingw as well.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
  # Compiled as the test programs' own sources are (below).
  foreach(library gtest gtest_main gmock gmock_main)
    target_compile_options(${library} PRIVATE ${MORVALEN_TEST_COMPILE_OPTIONS})
  endforeach()
endif()

# Windows programs of one tree share its Wine prefix's C:\Morvalen: the tests
# that change it take this lock, one at a time. The 32-bit tree's prefix is
# another one, and its tests' names end in "_x86", apart from the same tests
# of the 64-bit tree in one ctest run over all trees.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(MORVALEN_WINE_DRIVE_LOCK wine32_drive_c)
  set(MORVALEN_TEST_SUFFIX _x86)
else()
  set(MORVALEN_WINE_DRIVE_LOCK wine_drive_c)
  set(MORVALEN_TEST_SUFFIX "")
endif()


# morvalen_wine_chain(<test> <chain>): a Windows test whose programs run in a
# Wine prefix of its own (a copy the test makes of the tree's prepared
# prefix) on an X display of its own (it starts a private Xvfb when none is
# set), so it needs neither the tree's C:\Morvalen nor the shared display:
# it runs beside the tests that take the drive lock. The tests of one chain
# run one after the other, which keeps the number of Wine programs on the
# machine's two cores where their time limits hold.
function(morvalen_wine_chain test chain)
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK ${chain}${MORVALEN_TEST_SUFFIX}
    ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
endfunction()

function(morvalen_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock morvalen_options)
  target_compile_options(${name} PRIVATE ${MORVALEN_TEST_COMPILE_OPTIONS})
  set_target_properties(${name} PROPERTIES MORVALEN_NO_DEBUG_INFO ON)
  # GoogleTest's headers take most of a test source's compile time; a program
  # of several sources reads them once.
  list(LENGTH ARG_SOURCES source_count)
  if(source_count GREATER 2)
    target_precompile_headers(${name} PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
    # With the library's headers read from a precompiled header, GCC 12 no
    # longer treats its inlined string code as a system header's and warns of
    # out-of-bounds copies in every string concatenation (a false alarm).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    endif()
  endif()
  morvalen_add_version_resource(${name} "Morvalen test ${name}")
  if(WIN32)
    add_test(NAME ${name}${MORVALEN_TEST_SUFFIX} COMMAND ${name})
    # Programs under Wine share the prefix's C:\Morvalen (logs, settings), which
    # some checks replace while they run: one at a time there.
    # A GoogleTest program prints as it starts: one that wrote nothing never
    # ran, and the emulator starts it once more with Wine's traces kept.
    set_tests_properties(${name}${MORVALEN_TEST_SUFFIX} PROPERTIES LABELS "wine;${ARG_LABELS}" TIMEOUT 300
      RESOURCE_LOCK ${MORVALEN_WINE_DRIVE_LOCK}
      ENVIRONMENT "MORVALEN_WINE_RERUN_EMPTY=${CMAKE_BINARY_DIR}/wine-diagnostics")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "native;${ARG_LABELS}" TIMEOUT 120)
  endif()
endfunction()
