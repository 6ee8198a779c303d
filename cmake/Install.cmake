# Install rules: the library with its headers, CMake package and pkg-config
# file; the agent with its unit, configuration and log rotation.

include(CMakePackageConfigHelpers)

set(KW_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING
  "Where the agent's systemd unit is installed (relative to the prefix or absolute)")
set(KW_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KestrelwardFundamentalTypes)

install(TARGETS KestrelwardFundamentalTypes EXPORT KestrelwardFundamentalTypesTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kestrelward-agent RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(dir ${KW_LIBRARY_DIRS})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrelward/${dir}
    FILES_MATCHING PATTERN "*.h")
endforeach()

install(EXPORT KestrelwardFundamentalTypesTargets
  NAMESPACE Kestrelward::
  FILE KestrelwardFundamentalTypesTargets.cmake
  DESTINATION ${KW_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KestrelwardFundamentalTypesConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KestrelwardFundamentalTypesConfig.cmake
  INSTALL_DESTINATION ${KW_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KestrelwardFundamentalTypesConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/KestrelwardFundamentalTypesConfig.cmake
  ${PROJECT_BINARY_DIR}/KestrelwardFundamentalTypesConfigVersion.cmake
  DESTINATION ${KW_PACKAGE_DIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/KestrelwardFundamentalTypes.pc.in
  ${PROJECT_BINARY_DIR}/KestrelwardFundamentalTypes.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/KestrelwardFundamentalTypes.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

configure_file(${PROJECT_SOURCE_DIR}/packaging/kestrelward-agent.service.in
  ${PROJECT_BINARY_DIR}/kestrelward-agent.service @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kestrelward-agent.service DESTINATION ${KW_SYSTEMD_UNIT_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/agent.conf
  DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/kestrelward)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kestrelward-agent.logrotate
  DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/logrotate.d RENAME kestrelward-agent)
