# Installs the library, its headers, a pkg-config file and a CMake package.
# Components, one per Debian package (see RfidlinkPackaging.cmake): lib (the
# shared library), dev (headers, the unversioned link, pkg-config and CMake
# files, man 3 pages) and tools (the two programs and their man 1 pages).

include(CMakePackageConfigHelpers)

install(TARGETS rfidlink EXPORT rfidlinkTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/rfidlink DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(TARGETS rfidlink-cli rfidlink-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
install(FILES docs/man/rfidlink.1 docs/man/rfidlink-sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)

install(EXPORT rfidlinkTargets NAMESPACE rfidlink::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/rfidlink COMPONENT dev)
configure_package_config_file(cmake/rfidlinkConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/rfidlinkConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/rfidlink)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/rfidlinkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/rfidlinkConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/rfidlinkConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/rfidlink COMPONENT dev)

configure_file(cmake/rfidlink.pc.in ${CMAKE_CURRENT_BINARY_DIR}/rfidlink.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/rfidlink.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
