# The release: DatEditor-<version>-win32.zip holding a README for Windows
# users at its top, the exes, the sample table and their SHA256SUMS.txt last,
# and the zip's DatEditor-<version>-win32.zip.sha256 beside it, alone in
# build/.../package but for the self-test zip below.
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

# Beside it, the self-test: DatEditor-<version>-win32-selftest.zip, to unpack
# beside the release's exes on any Windows, where run-selftest.cmd drives them
# and writes selftest-report.txt. Its files sit in a folder selftest/ of
# their own, with their sums, so that nothing of the release's is replaced.
configure_file(${PROJECT_SOURCE_DIR}/tests/selftest/run-selftest.cmd.in ${PROJECT_BINARY_DIR}/run-selftest.cmd
               @ONLY NEWLINE_STYLE CRLF)
set(DATEDITOR_SELFTEST_ZIP ${PROJECT_BINARY_DIR}/package/DatEditor-${DATEDITOR_VERSION}-win32-selftest.zip)
set(DATEDITOR_SELFTEST_STAGING ${PROJECT_BINARY_DIR}/selftest-staging)
# What weapons-dat.exe must write there, kept in the tree: a change in its
# output fails e2e_win32_selftest_zip until they are made again. sample.csv
# is also dump's.
set(DATEDITOR_SELFTEST_EXPECTED sample.dat sample.json mod.dat diff.txt changes.csv)
set(selftest_files run-selftest.cmd=${PROJECT_BINARY_DIR}/run-selftest.cmd
    selftest/e2e_driver.exe=$<TARGET_FILE:e2e_driver>
    selftest/sample.csv=${PROJECT_SOURCE_DIR}/tests/golden/sample.csv)
set(selftest_inputs ${PROJECT_BINARY_DIR}/run-selftest.cmd ${PROJECT_SOURCE_DIR}/tests/golden/sample.csv)
foreach(name IN LISTS DATEDITOR_SELFTEST_EXPECTED)
  list(APPEND selftest_files selftest/expected/${name}=${PROJECT_SOURCE_DIR}/tests/selftest/expected/${name})
  list(APPEND selftest_inputs ${PROJECT_SOURCE_DIR}/tests/selftest/expected/${name})
endforeach()
get_filename_component(release_zip_name ${DATEDITOR_RELEASE_ZIP} NAME)
set(DATEDITOR_SELFTEST_PACKING -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DZIP_PROGRAM=${ZIP_PROGRAM}
    -DSUMS=selftest/SHA256SUMS.txt -DKEEP=${release_zip_name}
    -P ${CMAKE_CURRENT_LIST_DIR}/release-zip.cmake ${selftest_files})
# Packed after the release zip, which empties the folder first.
add_custom_target(selftest_zip ALL
  COMMAND ${CMAKE_COMMAND} -DSTAGING=${DATEDITOR_SELFTEST_STAGING} -DZIP=${DATEDITOR_SELFTEST_ZIP}
          ${DATEDITOR_SELFTEST_PACKING}
  DEPENDS e2e_driver ${selftest_inputs}
  BYPRODUCTS ${DATEDITOR_SELFTEST_ZIP} ${DATEDITOR_SELFTEST_ZIP}.sha256
  COMMENT "Packing ${DATEDITOR_SELFTEST_ZIP}"
  VERBATIM)
add_dependencies(selftest_zip release_zip)
