# The Debian package: `cpack -G DEB` in a build tree (Release for a package to ship) packs what
# `cmake --install` installs, under /usr, into aquarium_<version>_<arch>.deb. Its run-time dependencies are
# found from the binaries by dpkg-shlibdeps (dpkg-dev).
set(CPACK_PACKAGE_NAME aquarium)
set(CPACK_PACKAGE_VENDOR "The Aquarium developers")
set(AQ_PACKAGE_MAINTAINER "Aquarium developers <aquarium@example.org>"
    CACHE STRING "The Debian package's maintainer, as name <address>")
set(CPACK_PACKAGE_CONTACT "${AQ_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${AQ_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3-D aquarium screensaver with animated fish")
# Written in lines of the length dpkg and apt show (cpack puts each line of it into the control file as one).
set(CPACK_PACKAGE_DESCRIPTION
    "Painted scene layers with skeletally animated fish swimming between them,
water and caustics, bubbles, slowly cycling light, an ambient sound and a music
playlist. The fish can be fed and stroked; new fish kinds and scenes install
from archives. It runs full screen on every monitor, as an XScreenSaver hack
and in the MATE and Xfce savers, and has a settings dialog with a live preview.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(AQ_HOMEPAGE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${AQ_HOMEPAGE_URL}")
endif()
# Beside the libraries: the plugins that decode the music and play its sound, the fonts the texts are drawn
# with, and the software GL driver for machines without a hardware one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-liberation, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver")

# share/doc/aquarium: the copyright file in Debian's machine-readable format, and the changelog, compressed
# as Debian's policy asks (changelog.gz: the project packages itself, so the package is a native one).
# gzip -n keeps the name and time out of the header, so the same changelog always gives the same bytes.
find_program(AQ_GZIP gzip REQUIRED)
set(aq_changelog ${PROJECT_BINARY_DIR}/doc/changelog)
add_custom_command(OUTPUT ${aq_changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/install/changelog ${aq_changelog}
  COMMAND ${AQ_GZIP} -9 -n -f ${aq_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/install/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(aq_changelog ALL DEPENDS ${aq_changelog}.gz)
install(FILES ${PROJECT_SOURCE_DIR}/install/copyright ${aq_changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
