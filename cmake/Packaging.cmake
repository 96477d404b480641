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
include(CPack)
