# Installation and the Debian package: `cmake --install build` puts the programs in
# bin, the maker's desktop entry, icon and project file type in share (component
# "desktop"), the portable runtime in lib/quorvex, the manual page of quorvex-pack in share/man/man1 and the documents in
# share/doc/quorvex; `cpack -G DEB` (in the build folder) makes quorvex_VERSION_ARCH.deb
# whose dependencies dpkg-shlibdeps reads off the programs, plus the run-time plugins
# and fonts the programs load without linking them.
include(GNUInstallDirs)

foreach(program quorvex quorvex-pack quorvex-maker)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The maker in the desktop's menu (Graphics), its icon, and the .qvproj file type so a
# double-click on a project opens it in the maker. Debian's triggers refresh the menu and
# the MIME database when the package is installed.
if(TARGET quorvex-maker)
  set(QV_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/src/maker/desktop)
  install(FILES ${QV_DESKTOP_DIR}/quorvex-maker.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
  install(FILES ${QV_DESKTOP_DIR}/quorvex-maker.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desktop)
  install(FILES ${QV_DESKTOP_DIR}/quorvex-maker.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT desktop)
endif()

# The portable runtime (launcher + runtime) the installed builder puts in front of every
# portable show.
if(TARGET quorvex-portable)
  install(PROGRAMS ${QV_PORTABLE_HEAD} DESTINATION lib/quorvex)
endif()

install(FILES README.md COPYING DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB QV_DOC_FILES ${PROJECT_SOURCE_DIR}/doc/*.md ${PROJECT_SOURCE_DIR}/doc/*.png
     ${PROJECT_SOURCE_DIR}/doc/*.jpg)
install(FILES ${QV_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual page is made from quorvex-pack's own --help, so the two never disagree.
find_program(HELP2MAN help2man)
if(HELP2MAN AND TARGET quorvex-pack)
  set(QV_MAN ${CMAKE_BINARY_DIR}/quorvex-pack.1)
  add_custom_command(
    OUTPUT ${QV_MAN}
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
            --name "build and inspect Quorvex slideshow shows" -o ${QV_MAN}
            $<TARGET_FILE:quorvex-pack>
    DEPENDS quorvex-pack
    VERBATIM)
  add_custom_target(quorvex-pack-man ALL DEPENDS ${QV_MAN})
  install(FILES ${QV_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "Quorvex")
set(CPACK_PACKAGE_CONTACT "Quorvex developers <dev@quorvex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-contained slideshow player, its show builder and maker")
set(CPACK_PACKAGE_DESCRIPTION
    "quorvex plays a slideshow packaged into its own executable: full-screen slides with\n transitions, captions and music, a full-screen image browser, and an export of the\n stored files. quorvex-pack builds such shows from pictures and music;\n quorvex-maker makes them in a window.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quorvex)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, never linked: picture format plugins, the GStreamer decoders and
# the CJK font of the user interface texts, Qt's own translated texts, the SVG
# reader for the maker's icon, and Qt's Wayland platform (a show on a Wayland desktop
# runs as a native Wayland client).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-image-formats-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, fonts-wqy-microhei, fontconfig, qt6-translations-l10n, libqt6svg6, qt6-wayland")
# The face models the builder and the maker read when a moving show is made: without
# them no faces are found (the default moves centre on the pictures).
if(QV_OPENCV_FOUND)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "opencv-data")
endif()
set(CPACK_GENERATOR DEB)
include(CPack)
