# Install rules of the desktop program and the Debian package (cpack -G DEB;
# scripts/package-check builds it with Debian's hardening flags and runs
# lintian). Included from app/CMakeLists.txt, where SLTX_ENGINEER_LINK names
# the link "Vantor engineer mode" made beside sltx-remote in the build folder.

# Private files: the engineer-mode link (started from the desktop entry's
# "Engineer mode" action) and the simulated Camera Link library, which is
# loaded by path and so stays out of the linker's folders (and of ldconfig).
set(SLTX_PRIVATE_DIR "${CMAKE_INSTALL_LIBEXECDIR}/sltx-remote")

install(TARGETS sltx-remote RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The link points at the installed program from the private folder.
file(RELATIVE_PATH engineer_target "/${SLTX_PRIVATE_DIR}" "/${CMAKE_INSTALL_BINDIR}/sltx-remote")
set(installed_link "${CMAKE_CURRENT_BINARY_DIR}/install/Vantor engineer mode")
file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/install")
file(CREATE_LINK "${engineer_target}" "${installed_link}" SYMBOLIC)
# file(INSTALL) keeps a symbolic link a link.
install(FILES "${installed_link}" DESTINATION ${SLTX_PRIVATE_DIR})

# The launcher's "Engineer mode" action names the link by its installed path,
# known only when installing (cmake --install --prefix, or /usr in the package).
set(desktop_entry "${CMAKE_CURRENT_BINARY_DIR}/install/sltx-remote.desktop")
install(CODE "
  file(READ \"${PROJECT_SOURCE_DIR}/res/sltx-remote.desktop.in\" entry)
  string(REPLACE \"@SLTX_ENGINEER_EXEC@\" \"\${CMAKE_INSTALL_PREFIX}/${SLTX_PRIVATE_DIR}/Vantor engineer mode\" entry \"\${entry}\")
  file(WRITE \"${desktop_entry}\" \"\${entry}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
       FILES \"${desktop_entry}\")
")
install(FILES ${PROJECT_SOURCE_DIR}/res/sltx-remote-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME sltx-remote.xml)
install(FILES ${PROJECT_SOURCE_DIR}/res/sltx-remote.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES ${PROJECT_SOURCE_DIR}/res/sltx-remote-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME sltx-remote.png)

# Debian's copyright file and changelog (compressed as policy wants it).
set(SLTX_DEB_RELEASE 1)
set(SLTX_DEB_VERSION "${PROJECT_VERSION}-${SLTX_DEB_RELEASE}")
configure_file(${PROJECT_SOURCE_DIR}/res/debian/changelog ${CMAKE_CURRENT_BINARY_DIR}/deb/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/deb/changelog.Debian.gz
  COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/deb/changelog.Debian > ${CMAKE_CURRENT_BINARY_DIR}/deb/changelog.Debian.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/res/debian/changelog)
add_custom_target(debian-changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/deb/changelog.Debian.gz)
install(FILES ${PROJECT_SOURCE_DIR}/res/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/deb/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sltx-remote)

install(FILES ${PROJECT_SOURCE_DIR}/res/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME sltx-remote)

set(CPACK_PACKAGE_NAME "sltx-remote")
set(CPACK_PACKAGE_VENDOR "Norvale Imaging Ltd.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${SLTX_DEB_RELEASE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control program for the SL-TX(R)700_900NCK camera's serial channel")
# CPack puts the summary first and indents the rest; a blank line separates paragraphs.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "sltx-remote reads and writes the camera's configuration registers over its\n"
    "serial control channel (a COM port, a port shared by ser2net, or a Camera\n"
    "Link serial library), saves and loads .sl data files, and offers the\n"
    "engineering tools.\n\n"
    "The package also holds sltxctl, the command-line tool, and the camera\n"
    "simulator sltx-camsim with its Camera Link serial library.")
set(CPACK_PACKAGE_CONTACT "Norvale Imaging Ltd. <support@norvale-imaging.invalid>")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
