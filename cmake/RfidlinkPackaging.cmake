# Debian packages with CPack (`cpack -G DEB` in a build folder), one per
# install component: librfidlink5 (the shared library), librfidlink-dev
# (headers, link, pkg-config and CMake files, man 3 pages when the docs were
# built) and rfidlink-tools (rfidlink and rfidlink-sim with their man pages).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rfidlink)
set(CPACK_PACKAGE_VENDOR "rfidlink")
set(CPACK_PACKAGE_CONTACT "rfidlink maintainers <rfidlink@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL lib dev tools)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/rfidlink")

set(rfidlink_deb_version "${PROJECT_VERSION}")
set(CPACK_DEBIAN_LIB_PACKAGE_NAME librfidlink${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_LIB_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LIB_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_COMPONENT_LIB_DESCRIPTION
    "${PROJECT_DESCRIPTION}: shared library\nConnects to UHF RFID readers (EPC Class 1 Gen2 tags) over LLRP 1.0.1,\nruns inventories and tag access, and manages readers over HTTP and FTP.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME librfidlink-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "librfidlink${PROJECT_VERSION_MAJOR} (= ${rfidlink_deb_version})")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "${PROJECT_DESCRIPTION}: development files\nHeaders, pkg-config and CMake package files, and the API reference as man pages.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME rfidlink-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the library of the package built beside this one in
# the build folder, but cannot name that package: the dependency is written here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src) # where the library target is built
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "librfidlink${PROJECT_VERSION_MAJOR} (= ${rfidlink_deb_version})")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "${PROJECT_DESCRIPTION}: command-line tools\nrfidlink, a command-line tool over the library, and rfidlink-sim, an LLRP\nreader emulator.")
if(RFIDLINK_BUILD_GATEWAY)
  string(APPEND CPACK_COMPONENT_TOOLS_DESCRIPTION
         "\nrfidlink-gateway keeps a site's readers connected and publishes their reads to an\nMQTT broker (with its systemd unit).")
endif()

include(CPack)

if(RFIDLINK_BUILD_TESTS)
  add_subdirectory(tests/packaging)
endif()
