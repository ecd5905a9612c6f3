# The release: DatEditor-<version>-win32.zip holding a README for Windows
# users at its top, the exes, the sample table and their SHA256SUMS.txt last,
# and the zip's DatEditor-<version>-win32.zip.sha256 beside it, alone in
# build/.../package.
# Made on every build by release-zip.cmake, byte for byte the same from any
# clone of the same commit.

set(DATEDITOR_RELEASE_TARGETS DatEditor weapons-dat)

# Kept with LF in git; older Notepads show a file without CRs as one line.
configure_file(${PROJECT_SOURCE_DIR}/docs/README-windows.txt.in ${PROJECT_BINARY_DIR}/README.txt
               @ONLY NEWLINE_STYLE CRLF)

find_program(ZIP_PROGRAM zip REQUIRED)
set(DATEDITOR_RELEASE_ZIP ${PROJECT_BINARY_DIR}/package/DatEditor-${DATEDITOR_VERSION}-win32.zip)
set(DATEDITOR_RELEASE_STAGING ${PROJECT_BINARY_DIR}/release-staging)
set(release_files README.txt=${PROJECT_BINARY_DIR}/README.txt)
foreach(target IN LISTS DATEDITOR_RELEASE_TARGETS)
  list(APPEND release_files $<TARGET_FILE_NAME:${target}>=$<TARGET_FILE:${target}>)
endforeach()
# A table to try the programs on without the game's file, which the README's
# examples start from: weapons-dat load sample.csv -o Weapons.dat.
list(APPEND release_files sample.csv=${PROJECT_SOURCE_DIR}/tests/golden/sample.csv)
# The packing as cmake -DSTAGING=... -DZIP=... ${DATEDITOR_RELEASE_PACKING},
# which the package tests run too, into a folder of their own.
set(DATEDITOR_RELEASE_PACKING -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DZIP_PROGRAM=${ZIP_PROGRAM}
    -P ${CMAKE_CURRENT_LIST_DIR}/release-zip.cmake ${release_files})
add_custom_target(release_zip ALL
  COMMAND ${CMAKE_COMMAND} -DSTAGING=${DATEDITOR_RELEASE_STAGING} -DZIP=${DATEDITOR_RELEASE_ZIP}
          ${DATEDITOR_RELEASE_PACKING}
  DEPENDS ${DATEDITOR_RELEASE_TARGETS} ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_SOURCE_DIR}/tests/golden/sample.csv
  BYPRODUCTS ${DATEDITOR_RELEASE_ZIP} ${DATEDITOR_RELEASE_ZIP}.sha256
  COMMENT "Packing ${DATEDITOR_RELEASE_ZIP}"
  VERBATIM)
