# tq8_program_resources(target DESCRIPTION text): the Windows resources of a program (manifest: common
# controls 6, dpi-aware, asInvoker; the icon app/reporter.ico; the version block), written into the
# build folder with the version of project(). Nothing in other builds.
function(tq8_program_resources target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  set(TQ8_RES_NAME ${target})
  set(TQ8_RES_FILE ${target}.exe)
  set(TQ8_RES_DESCRIPTION ${ARG_DESCRIPTION})
  set(TQ8_RES_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(TQ8_ICON ${PROJECT_SOURCE_DIR}/app/reporter.ico)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.manifest.in ${TQ8_RES_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  enable_language(RC)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc TARGET_DIRECTORY ${target}
                              PROPERTIES OBJECT_DEPENDS "${TQ8_RES_MANIFEST};${TQ8_ICON}")
endfunction()

# The version for the packaging script (tools/package.sh), which builds outside CMake's reach.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/version.txt CONTENT "@PROJECT_VERSION@\n")
