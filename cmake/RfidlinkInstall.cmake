# Installs the library, its headers, a pkg-config file and a CMake package.

include(CMakePackageConfigHelpers)

install(TARGETS rfidlink EXPORT rfidlinkTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/rfidlink DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS rfidlink-cli rfidlink-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT rfidlinkTargets NAMESPACE rfidlink::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/rfidlink)
configure_package_config_file(cmake/rfidlinkConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/rfidlinkConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/rfidlink)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/rfidlinkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/rfidlinkConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/rfidlinkConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/rfidlink)

configure_file(cmake/rfidlink.pc.in ${CMAKE_CURRENT_BINARY_DIR}/rfidlink.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/rfidlink.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
