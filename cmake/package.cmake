# The release: DatEditor-<version>-win32.zip holding the exes and a README for
# Windows users at its top, and SHA256SUMS beside it. Only the "release"
# component is packed, so nothing else the build installs can end up in it.

set(DATEDITOR_RELEASE_TARGETS DatEditor weapons-dat)
install(TARGETS ${DATEDITOR_RELEASE_TARGETS} RUNTIME DESTINATION . COMPONENT release)

# Kept with LF in git; older Notepads show a file without CRs as one line.
configure_file(${PROJECT_SOURCE_DIR}/docs/README-windows.txt.in ${PROJECT_BINARY_DIR}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION . COMPONENT release)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME DatEditor)
set(CPACK_PACKAGE_FILE_NAME DatEditor-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};DatEditor;release;/")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/write-sha256sums.cmake)
# For the checks: after include(CPack) its variables name the source package.
set(DATEDITOR_RELEASE_ZIP ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
include(CPack)
