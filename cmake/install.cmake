# Installs the two programs, the outside programs they start and their
# manual pages, so that `cmake --install <build> --prefix P` gives a tree
# whose P/bin can be put on PATH and used from any course directory; and
# describes the Debian package of the same tree (`cpack -G DEB`).
#
# The programs find COMMAND.COM beside themselves when COMSPEC is unset, so
# everything goes into the one bin/ directory. A program is installed only
# when its folder is part of the build.
include(GNUInstallDirs)

# Installed programs are stripped, as a distribution installs them, unless
# the build is configured with FWY_INSTALL_STRIP=OFF (to keep the symbols
# for a debugger).
option(FWY_INSTALL_STRIP "Strip the programs when installing" ON)
if(FWY_INSTALL_STRIP)
  install(CODE "set(CMAKE_INSTALL_DO_STRIP ON)")
endif()

foreach(program
    FWYMenu       # the course menu
    Rebagger      # the ARC-to-ZIP converter
    fwy_command   # COMMAND.COM
    fwy_pkzip     # PKZIP.EXE
    fwy_pkunzip   # PKUNZIP.EXE
    fwy_golf      # GOLF.EXE
    fwy_pkunpak)  # PKUNPAK.EXE
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# PKXARC.COM is the unpacker's older name: a relative link to PKUNPAK.EXE
# beside it in the build, installed as the link it is.
if(TARGET fwy_pkunpak)
  install(PROGRAMS $<TARGET_FILE_DIR:fwy_pkunpak>/PKXARC.COM DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The manual pages are installed compressed (gzip -9n: no name or time in
# the header, so the same page gives the same file), as Debian keeps them.
set(fwy_man_pages)
foreach(page FWYMenu.1 Rebagger.1)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                     COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/doc/${page} > ${compressed}
                     DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page}
                     VERBATIM)
  list(APPEND fwy_man_pages ${compressed})
endforeach()
add_custom_target(fwy_man_pages ALL DEPENDS ${fwy_man_pages})
install(FILES ${fwy_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: everything above under /usr, the shared libraries the
# programs load found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fwymenu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "course menu for a golf game, with its DOS-style tools")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "FWYMenu keeps the courses of a golf game packed as ZIP archives and\n"
       "lets you choose one to play; Rebagger converts old ARC course archives\n"
       "into ZIP ones. With the outside programs they start: COMMAND.COM,\n"
       "PKZIP.EXE, PKUNZIP.EXE, PKUNPAK.EXE and a small text-mode GOLF.EXE.")
set(CPACK_PACKAGE_CONTACT "FWYMenu developers <fwymenu@localhost>" CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
