# Writes the release zip and OUT.zip.sha256 beside it, the same bytes
# from any clone, path, clock, time zone or umask. Run at build time:
#
#   cmake -DSOURCE_DIR=... -DSTAGING=DIR -DZIP=OUT.zip -DZIP_PROGRAM=zip
#         -P release-zip.cmake NAME=FILE...
#
# Each FILE goes into the zip as NAME (a path, such as selftest/x.dat, for a
# folder inside), in the order given, and a SHA256SUMS.txt of them last, or
# -DSUMS=NAME of another name. The folder of OUT.zip is emptied first but for
# -DKEEP=ZIP, the name of a zip packed there before this one, and its .sha256.
# The one time in the zip is
# SOURCE_DATE_EPOCH: from the environment, else the time of the source tree's
# last commit, else DATEDITOR_EPOCH_WITHOUT_GIT. The epoch used is left in
# STAGING/SOURCE_DATE_EPOCH for a rebuild to reuse.
cmake_minimum_required(VERSION 3.25)

# 1980-01-01 00:00:00 UTC, the earliest time a zip entry holds.
set(DATEDITOR_EPOCH_WITHOUT_GIT 315532800)

function(source_date_epoch out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    if(NOT epoch MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${epoch}\", not a count of seconds")
    endif()
    set(${out} ${epoch} PARENT_SCOPE)
    return()
  endif()
  set(${out} ${DATEDITOR_EPOCH_WITHOUT_GIT} PARENT_SCOPE)
  find_program(GIT git)
  if(NOT GIT)
    return()
  endif()
  # Only the source tree's own repository counts, not one it was unpacked into.
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT top)
    return()
  endif()
  file(REAL_PATH ${top} top)
  file(REAL_PATH ${SOURCE_DIR} source)
  if(NOT top STREQUAL source)
    return()
  endif()
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND epoch MATCHES "^[0-9]+$")
    set(${out} ${epoch} PARENT_SCOPE)
  endif()
endfunction()

source_date_epoch(epoch)

# Fresh copies whose mode and time are set here, so that neither the umask
# nor the build's clock reaches the zip.
file(REMOVE_RECURSE ${STAGING})
file(MAKE_DIRECTORY ${STAGING})
set(names "")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(NOT CMAKE_ARGV${i} STREQUAL "-P")
    continue()
  endif()
  math(EXPR first "${i} + 2")
  foreach(j RANGE ${first} ${last})
    string(REGEX MATCH "^([^=]+)=(.+)$" pair "${CMAKE_ARGV${j}}")
    if(NOT pair)
      message(FATAL_ERROR "expected NAME=FILE, got \"${CMAKE_ARGV${j}}\"")
    endif()
    set(name ${CMAKE_MATCH_1})
    get_filename_component(folder ${STAGING}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${CMAKE_MATCH_2} ${STAGING}/${name})
    if(name MATCHES "\\.exe$")
      file(CHMOD ${STAGING}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD ${STAGING}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    list(APPEND names ${name})
  endforeach()
  break()
endforeach()
if(NOT names)
  message(FATAL_ERROR "no NAME=FILE to pack")
endif()
# Last, the SHA-256 of each file before it, for a check of the unpacked
# folder: a .txt with CRLF lines, which Notepad opens on a double-click and
# sha256sum -c reads too.
set(sums "")
foreach(name IN LISTS names)
  file(SHA256 ${STAGING}/${name} hash)
  string(APPEND sums "${hash}  ${name}\r\n")
endforeach()
if(NOT DEFINED SUMS)
  set(SUMS SHA256SUMS.txt)
endif()
file(WRITE ${STAGING}/${SUMS} "${sums}")
file(CHMOD ${STAGING}/${SUMS} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND names ${SUMS})
execute_process(COMMAND touch -d @${epoch} ${names} WORKING_DIRECTORY ${STAGING} COMMAND_ERROR_IS_FATAL ANY)

# zip keeps the entries in the order named; -X leaves out the extra fields
# (owner, access and change times); the time zone fixes the entries' DOS
# times, which zip writes in local time.
set(ENV{TZ} UTC0)
# The folder holds this build's zips and their sums alone: no zip of an
# earlier version.
get_filename_component(package_dir ${ZIP} DIRECTORY)
file(MAKE_DIRECTORY ${package_dir})
file(GLOB held RELATIVE ${package_dir} ${package_dir}/* ${package_dir}/.*)
set(kept "")
if(KEEP)
  set(kept ${KEEP} ${KEEP}.sha256)
endif()
foreach(name IN LISTS held)
  if(NOT name IN_LIST kept)
    file(REMOVE_RECURSE ${package_dir}/${name})
  endif()
endforeach()
execute_process(COMMAND ${ZIP_PROGRAM} -X -D -9 -q ${ZIP} ${names}
                WORKING_DIRECTORY ${STAGING} COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${STAGING}/SOURCE_DATE_EPOCH "${epoch}\n")

# The zip's sum as `sha256sum -c` reads it, LF, named after the zip so that
# it meets no other sums file in a Downloads folder, nor a file of the zip.
file(SHA256 ${ZIP} hash)
get_filename_component(zip_name ${ZIP} NAME)
file(WRITE ${ZIP}.sha256 "${hash}  ${zip_name}\n")
