# tarrow_library(NAME DIR... [EXCLUDE file...] [INCLUDES dir...] [LINKS target...])
# A static library of every .cpp under the given folders (relative to the source root).
# INCLUDES are the include roots its code may see (default: src/).
function(tarrow_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;INCLUDES;LINKS" ${ARGN})
  if(NOT ARG_INCLUDES)
    set(ARG_INCLUDES "${PROJECT_SOURCE_DIR}/src")
  endif()
  set(sources "")
  foreach(dir IN LISTS ARG_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(NOT sources)
    # A folder that has no code yet still gives a linkable target.
    set(sources "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
  target_compile_definitions(${name} PUBLIC TARROW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# tarrow_program(NAME MAIN [LINKS target...]) — an executable, built only once its main exists.
function(tarrow_program name main)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(EXISTS "${PROJECT_SOURCE_DIR}/${main}")
    add_executable(${name} "${PROJECT_SOURCE_DIR}/${main}")
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  endif()
endfunction()

# The platform layer sees only its own headers: an include root holding nothing but
# platform/, so a platform file that includes a game or server header fails to build.
function(tarrow_platform_include_root out)
  set(root "${PROJECT_BINARY_DIR}/include-platform")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/platform" "${root}/platform" SYMBOLIC)
  set(${out} "${root}" PARENT_SCOPE)
endfunction()
