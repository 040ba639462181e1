# What `cmake --install` puts in place: the package library of this tree
# (kestrel5, or kestrel4 in a tree configured with KESTREL_VCL_VERSION=4) with
# the host class library it links (kestrelvcl5 / kestrelvcl4) and the FreeTDS
# adapter beside it, the public headers, kestrel-sql, kestrel-designer and
# kestrel-sandbox, a CMake package (find_package(Kestrel), imported targets
# Kestrel::kestrel5 / Kestrel::kestrel4, which bring Kestrel::vcl5 /
# Kestrel::vcl4 with them) and a pkg-config file per package.
# Both trees may install into one prefix: they share the headers, the adapter
# and the CMake package's entry file, and add their own library, targets file
# and pkg-config file.
if(NOT KESTREL_PACKAGE OR NOT TARGET ${KESTREL_PACKAGE})
  return()
endif()

include(CMakePackageConfigHelpers)

set(KESTREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrel)
set(KESTREL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/kestrel)

install(TARGETS ${KESTREL_VCL_LIBRARY} ${KESTREL_PACKAGE} EXPORT ${KESTREL_PACKAGE}-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET kestrel_freetds_ct)
  install(TARGETS kestrel_freetds_ct LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
foreach(program kestrel-sql kestrel-sandbox kestrel-designer)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The headers a user's code includes, with what they include in turn.
file(GLOB vcl_headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/vcl/*.h)
set(KESTREL_PUBLIC_HEADERS
  ${vcl_headers}
  binding/Cstypes.h binding/Cspublic.h binding/Ctpublic.h binding/Csconfig.h
  components/SybConnect.h components/SybDataSet.h
  packages/Package.h packages/PackageInfo.h)
install(CODE "
  set(SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(ROOTS \"${KESTREL_PUBLIC_HEADERS}\")
  set(DEST \"\${CMAKE_INSTALL_PREFIX}/${KESTREL_INCLUDE_DIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallHeaders.cmake\")
")

install(EXPORT ${KESTREL_PACKAGE}-targets
  NAMESPACE Kestrel::
  FILE ${KESTREL_PACKAGE}-targets.cmake
  DESTINATION ${KESTREL_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KestrelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KestrelConfig.cmake
  INSTALL_DESTINATION ${KESTREL_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KestrelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KestrelConfig.cmake ${PROJECT_BINARY_DIR}/KestrelConfigVersion.cmake
  DESTINATION ${KESTREL_CMAKE_DIR})

file(RELATIVE_PATH KESTREL_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" KESTREL_PC_TO_PREFIX "${KESTREL_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/kestrel.pc.in
  ${PROJECT_BINARY_DIR}/${KESTREL_PACKAGE}.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${KESTREL_PACKAGE}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
