# Installs Splicery as a desktop application (programs, desktop entry, icon,
# AppStream metainfo, manual pages) and packs that install into a Debian
# package with CPack.
include(GNUInstallDirs)

set(SPLICERY_APP_ID org.splicery.Splicery)
set(SPLICERY_HOMEPAGE "https://splicery.example.org/" CACHE STRING "Home page named by the metainfo and the package")
set(splicery_data ${PROJECT_SOURCE_DIR}/data)
set(splicery_generated ${PROJECT_BINARY_DIR}/data)

# Manual pages and metainfo carry the version and the home page of this build.
configure_file(${splicery_data}/splicery-cli.1.in ${splicery_generated}/splicery-cli.1 @ONLY)
configure_file(${splicery_data}/splicery.1.in ${splicery_generated}/splicery.1 @ONLY)
configure_file(${splicery_data}/${SPLICERY_APP_ID}.metainfo.xml.in
               ${splicery_generated}/${SPLICERY_APP_ID}.metainfo.xml @ONLY)

install(TARGETS splicery-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Where splicery-cli looks for it: lib/splicery beside its own folder.
install(TARGETS splicery-pictures LIBRARY DESTINATION lib/splicery)
install(FILES ${splicery_generated}/splicery-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${splicery_data}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/splicery)

if(TARGET splicery)
  install(TARGETS splicery RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${splicery_generated}/splicery.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${splicery_data}/${SPLICERY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${splicery_data}/${SPLICERY_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${splicery_generated}/${SPLICERY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

set(CPACK_PACKAGE_NAME splicery)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Splicery developers")
set(CPACK_PACKAGE_CONTACT "The Splicery developers <maintainers@splicery.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Video CD DAT to MPEG converter and MPEG-1 cutter")
set(CPACK_PACKAGE_DESCRIPTION
    "Splicery turns the DAT files of a Video CD's MPEGAV folder into plain MPEG files and cuts frame ranges out of MPEG-1 program streams without re-encoding them. It comes as a three-page wizard window, splicery, and as a command, splicery-cli.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${SPLICERY_HOMEPAGE})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The libraries the programs link, Qt's widgets among them, with the versions
# they need (dpkg-shlibdeps, from dpkg-dev)...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ...and what they need at run time besides: Qt's SVG plugin draws the icon,
# the Chinese font renders Traditional Chinese file names, and the decoding
# and disc image libraries serve the frame preview and the disc image tracks.
set(SPLICERY_DEBIAN_DEPENDS
    "libqt6svg6, libavcodec59 | libavcodec-extra59, libavutil57, libswscale6, libcdio19, libiso9660-11, libvcdinfo0, libssl3, fonts-arphic-uming"
    CACHE STRING "Run-time packages the Debian package depends on, beyond those its programs link")
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${SPLICERY_DEBIAN_DEPENDS})

include(CPack)
