# The Debian package, made by CPack from an installed tree:
#   cmake --preset release && cmake --build --preset release
#   cpack --config build/release/CPackConfig.cmake -G DEB
# Everything in it comes from the install rules; the version is project()'s.

include(GNUInstallDirs)

# The copyright and changelog go where Debian looks for them: share/doc/ and
# the package's name.
set(VELNOR_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/velnor)

# The desktop's name for Velnor: desktop entry, icon and metainfo.
set(VELNOR_APP_ID io.github.velnor.Velnor)

set(VELNOR_PACKAGE_MAINTAINER "The Velnor developers <velnor@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package and signer of its changelog")

# The release date as the changelog and the man pages want it.
execute_process(COMMAND date -u -d ${VELNOR_RELEASE_DATE} +%s
                OUTPUT_VARIABLE VELNOR_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d @${VELNOR_RELEASE_EPOCH} -R
                OUTPUT_VARIABLE VELNOR_RELEASE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velnor)
set(CPACK_PACKAGE_VENDOR "The Velnor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELNOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Japanese text converter that lives in the notification area")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/remove_comment_sections.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package lands in the build folder, wherever cpack is run from.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELNOR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Velnor converts one line of Japanese text between full-width and half-width
forms, hiragana and katakana, and capital and small letters, and copies the
result to the clipboard. It also inserts today's date or the current time,
and shows a line in very large type across the screen. It has no task-bar
button: it lives in the notification area, which the desktop must offer.

The package also holds velnor-convert, the same conversion as a filter for
UTF-8 or CP932 text.]])

# dpkg-shlibdeps finds the libraries the binaries link; what it cannot see is
# Qt's X11 platform plugin, loaded at run time, and the Japanese Gothic fonts
# the windows ask for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic")
# Qt's Wayland backend, for a user who sets QT_QPA_PLATFORM=wayland.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")

include(CPack)
