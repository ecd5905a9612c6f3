# Run by CPack after packing: SHA256SUMS beside the packages, in the format
# `sha256sum -c` reads. The packages are still in CPack's staging folder here;
# CPack copies them to CPACK_PACKAGE_DIRECTORY afterwards.
set(sums "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(SHA256 ${package} hash)
  get_filename_component(name ${package} NAME)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${sums}")
