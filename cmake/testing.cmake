# GoogleTest for both builds: Debian's package natively, built from Debian's sources when
# cross-compiling for Windows (a native Windows toolchain brings its own package instead).
set(TQ8_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross-compiled build")
if(WIN32 AND CMAKE_CROSSCOMPILING AND EXISTS ${TQ8_GTEST_SOURCE}/CMakeLists.txt)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TQ8_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(NOT WIN32)
  find_package(benchmark REQUIRED)
endif()

# CLI11 is header-only; the cross-compiled build sees just its folder, not the host's /usr/include.
find_path(TQ8_CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(TQ8_CLI11_DIR ${CMAKE_BINARY_DIR}/cli11)
file(MAKE_DIRECTORY ${TQ8_CLI11_DIR})
file(COPY ${TQ8_CLI11_HEADERS}/CLI DESTINATION ${TQ8_CLI11_DIR})

# tq8_add_gtest(target): one CTest entry per test case natively; under Wine one entry per
# executable, since every discovery run would start Wine again.
function(tq8_add_gtest target)
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  endif()
endfunction()

# tq8_folder_library(name [DEPS ...]): the folder's core library from every *.cpp except its window
# files (*_window.cpp), which the folder builds as its window library in the Windows build. Core code
# is portable.
function(tq8_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB core CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER core EXCLUDE REGEX "_window\\.cpp$")
  add_library(${name} STATIC ${core})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()
