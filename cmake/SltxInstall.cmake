# Install rules of the desktop program and the Debian package (cpack -G DEB).
# Included from app/CMakeLists.txt, where SLTX_ENGINEER_LINK names the link
# "Vantor engineer mode" made beside sltx-remote in the build folder.

install(TARGETS sltx-remote RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# file(INSTALL) keeps a symbolic link a link.
install(FILES "${SLTX_ENGINEER_LINK}" DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/res/sltx-remote.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/sltx-remote-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME sltx-remote.xml)
install(FILES ${PROJECT_SOURCE_DIR}/res/sltx-remote.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES ${PROJECT_SOURCE_DIR}/res/sltx-remote-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME sltx-remote.png)

set(CPACK_PACKAGE_NAME "sltx-remote")
set(CPACK_PACKAGE_VENDOR "Norvale Imaging Ltd.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Control program for the SL-TX(R)700_900NCK camera's serial control channel")
set(CPACK_PACKAGE_DESCRIPTION
    "sltx-remote reads and writes the camera's configuration registers over its serial control channel (COM port or Camera Link serial library), saves and loads .sl data files, and offers engineering tools. Includes sltxctl, the camera simulator sltx-camsim and libclsersim.so.")
set(CPACK_PACKAGE_CONTACT "Norvale Imaging Ltd. <support@norvale-imaging.invalid>")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
