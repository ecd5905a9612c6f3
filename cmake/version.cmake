# The version a build carries, in `weapons-dat --version`, the README and the
# zip's name. A release is the commit that sets project()'s VERSION: its build
# is that version, 1.2.0. Any other build is the next minor version's
# development build with its commit, 1.3.0-dev+1a2b3c4d5e, so that no two
# different zips share a name:
#
#   on the commit that sets VERSION x.y.z           x.y.z
#   on any later commit                             x.(y+1).0-dev+COMMIT
#   with tracked files changed since the commit     ... and .dirty (x.y.z+dirty)
#   outside git (a source archive), or in a shallow x.(y+1).0-dev+nogit, or
#   clone, which can't tell which commit set it     +COMMIT for the shallow one
#
# COMMIT is the first 10 digits of the commit's hash, the same in any clone.
# DATEDITOR_VERSION in the environment, x.y.z or its development form, stands
# in for git: a rebuild of a copy of the sources, or a source archive of a
# known commit.
#
# Included, dateditor_version(OUT SOURCE_DIR BASE) sets OUT and makes the
# build configure again when HEAD moves. As a script,
#   cmake -DSOURCE_DIR=... -P version.cmake
# prints the version of the tree at SOURCE_DIR.
cmake_minimum_required(VERSION 3.25)

function(dateditor_version out source_dir base)
  if(NOT base MATCHES "^([0-9]+)\\.([0-9]+)\\.[0-9]+$")
    message(FATAL_ERROR "the project's VERSION is \"${base}\", not x.y.z")
  endif()
  math(EXPR next_minor "${CMAKE_MATCH_2} + 1")
  set(dev "${CMAKE_MATCH_1}.${next_minor}.0-dev")
  if(DEFINED ENV{DATEDITOR_VERSION} AND NOT "$ENV{DATEDITOR_VERSION}" STREQUAL "")
    set(given "$ENV{DATEDITOR_VERSION}")
    string(REPLACE "." "\\." base_re "${base}")
    string(REPLACE "." "\\." dev_re "${dev}")
    if(NOT given MATCHES "^(${base_re}(\\+dirty)?|${dev_re}\\+[0-9a-z]+(\\.dirty)?)$")
      message(FATAL_ERROR "DATEDITOR_VERSION is \"${given}\"; this tree is ${base}, or ${dev}+COMMIT")
    endif()
    set(${out} "${given}" PARENT_SCOPE)
    return()
  endif()
  set(${out} "${dev}+nogit" PARENT_SCOPE)
  find_program(GIT git)
  if(NOT GIT)
    return()
  endif()
  # Only the source tree's own repository counts, not one it was unpacked into.
  execute_process(COMMAND ${GIT} -C ${source_dir} rev-parse --show-toplevel HEAD --is-shallow-repository
                  OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    return()
  endif()
  string(REPLACE "\n" ";" lines "${lines}")
  list(GET lines 0 top)
  list(GET lines 1 head)
  list(GET lines 2 shallow)
  file(REAL_PATH ${top} top)
  file(REAL_PATH ${source_dir} source)
  if(NOT top STREQUAL source)
    return()
  endif()
  if(COMMAND dateditor_reconfigure_on)
    dateditor_reconfigure_on(${source_dir})
  endif()
  # The newest commit that changed how often the version line's words occur:
  # the one that set it. A shallow clone's oldest commit seems to set
  # everything, so there only the commit is named.
  set(set_by "")
  if(NOT shallow STREQUAL "true")
    execute_process(COMMAND ${GIT} -C ${source_dir} log -1 --format=%H "-SVERSION ${base}" -- CMakeLists.txt
                    OUTPUT_VARIABLE set_by OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  execute_process(COMMAND ${GIT} -C ${source_dir} status --porcelain --untracked-files=no
                  OUTPUT_VARIABLE changed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(SUBSTRING "${head}" 0 10 commit)
  if(head STREQUAL set_by)
    set(version "${base}")
    if(changed)
      string(APPEND version "+dirty")
    endif()
  else()
    set(version "${dev}+${commit}")
    if(changed)
      string(APPEND version ".dirty")
    endif()
  endif()
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=DIR -P version.cmake")
  endif()
  file(STRINGS ${SOURCE_DIR}/CMakeLists.txt line REGEX "^project\\(")
  if(NOT line MATCHES " VERSION ([^ )]+)")
    message(FATAL_ERROR "no project() VERSION in ${SOURCE_DIR}/CMakeLists.txt")
  endif()
  dateditor_version(version ${SOURCE_DIR} ${CMAKE_MATCH_1})
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${version}")
else()
  # HEAD's file and its log change with every commit, checkout and reset.
  function(dateditor_reconfigure_on source_dir)
    foreach(path HEAD logs/HEAD)
      execute_process(COMMAND ${GIT} -C ${source_dir} rev-parse --path-format=absolute --git-path ${path}
                      OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(file AND EXISTS ${file})
        set_property(DIRECTORY ${source_dir} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
      endif()
    endforeach()
  endfunction()
endif()
