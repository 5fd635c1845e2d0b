# The programs find their texts and each other beside their own file, so the program folder is installed whole
# and PATH gets links into it.

include(GNUInstallDirs)
set(program_folder lib/velkarn)
set(icon_folder ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable)

# These are only ever started by other programs of the suite.
set(not_on_path Pellam Shredder Nimbrel Cirrant Stratel)

file(RELATIVE_PATH from_bindir /${CMAKE_INSTALL_BINDIR} /${program_folder})
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/links)
get_property(programs GLOBAL PROPERTY VELKARN_PROGRAMS)
foreach(program IN LISTS programs)
    get_target_property(built_in ${program} RUNTIME_OUTPUT_DIRECTORY)
    file(RELATIVE_PATH subfolder ${VELKARN_PROGRAM_DIR} ${built_in})
    install(TARGETS ${program} RUNTIME DESTINATION "${program_folder}/${subfolder}")
    if(NOT program IN_LIST not_on_path)
        file(CREATE_LINK ${from_bindir}/${program} ${PROJECT_BINARY_DIR}/links/${program} SYMBOLIC)
        install(FILES ${PROJECT_BINARY_DIR}/links/${program} TYPE BIN)
    endif()
endforeach()

install(DIRECTORY resources/Localization DESTINATION ${program_folder})
install(DIRECTORY resources/desktop/ DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        FILES_MATCHING PATTERN *.desktop)
install(FILES resources/desktop/velkarn.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(DIRECTORY resources/icons/ DESTINATION ${icon_folder}/apps FILES_MATCHING PATTERN velkarn*.svg)
foreach(kind container backup fileset backup-script fileset-script key-yubikey)
    install(FILES resources/icons/${kind}.svg DESTINATION ${icon_folder}/mimetypes RENAME velkarn-file-${kind}.svg)
endforeach()

install(FILES docs/consolan.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME Consolan.1)
# In lower case this page would take the place of the system's own shred(1).
install(FILES docs/shred.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME Shred.1)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velkarn)
install(DIRECTORY docs DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velkarn PATTERN *.1 EXCLUDE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkarn)
set(CPACK_PACKAGE_CONTACT "The Velkarn maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Encrypted containers and backups")
set(CPACK_PACKAGE_DESCRIPTION "Desktop and console programs that keep files in encrypted containers and
backups, with a key database, a shredder, a recovery wizard and cloud uploaders.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded or started at run time, where dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-qpa-plugins, shared-mime-info, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, libykpers-1-1, qt6-image-formats-plugins")
include(CPack)
