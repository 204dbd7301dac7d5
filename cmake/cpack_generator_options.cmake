# Read by cpack for each generator in turn: the .tar.gz of a static program
# is named for its architecture, the Debian package keeps its own name.
if(CPACK_GENERATOR STREQUAL "TGZ" AND CPACK_ORVANE_ARCHIVE_NAME)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_ORVANE_ARCHIVE_NAME}")
endif()
