# SPDX-License-Identifier: GPL-3.0-or-later
# The Linux install tree and the Debian package, made with cpack -G DEB in a
# release build (scripts/package.sh).
include(GNUInstallDirs)
install(TARGETS tallyfold tallyfold-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's version note is no part of the program (dh_strip drops it too).
find_program(OBJCOPY objcopy REQUIRED)
foreach(program tallyfold tallyfold-cli)
    install(CODE "execute_process(COMMAND ${OBJCOPY} --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")")
endforeach()
install(FILES src/app/ReadMe.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/tallyfold)
install(FILES packaging/lintian/tallyfold DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
install(FILES packaging/bash-completion/tallyfold-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES packaging/tallyfold.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/org.example.tallyfold.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/tallyfold.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 256)
    install(FILES packaging/icons/tallyfold-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tallyfold.png)
endforeach()

# Manual pages and the changelog go compressed, as Debian wants them.
find_program(GZIP gzip REQUIRED)
set(compressed ${CMAKE_BINARY_DIR}/compressed)
foreach(page tallyfold.1 tallyfold-cli.1 ru/tallyfold.1 ru/tallyfold-cli.1 changelog)
    if(page STREQUAL changelog)
        set(source ${CMAKE_SOURCE_DIR}/packaging/changelog)
    else()
        set(source ${CMAKE_SOURCE_DIR}/man/${page})
    endif()
    get_filename_component(folder ${compressed}/${page} DIRECTORY)
    add_custom_command(OUTPUT ${compressed}/${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${GZIP} -9 -n -c ${source} > ${compressed}/${page}.gz
        DEPENDS ${source} VERBATIM)
    list(APPEND compressed_files ${compressed}/${page}.gz)
endforeach()
add_custom_target(tallyfold_compressed_docs ALL DEPENDS ${compressed_files})
install(FILES ${compressed}/tallyfold.1.gz ${compressed}/tallyfold-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${compressed}/ru/tallyfold.1.gz ${compressed}/ru/tallyfold-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
# The package's name, not the project's, names its documentation folder.
install(FILES packaging/copyright ${compressed}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tallyfold)

# The Debian package: cpack -G DEB in a release build (scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallyfold)
set(CPACK_PACKAGE_VENDOR "Tallyfold developers")
set(CPACK_PACKAGE_CONTACT "Tallyfold developers <tallyfold@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare an audio book for a simple portable player")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tallyfold copies or moves the MP3 files of a folder into a book folder,\n\
numbered 0001.gkf, 0002.gkf and so on in the order a file manager shows\n\
them, and writes the M3U playlist (CP1251, CR LF) that the player reads.\n\
The interface is Russian; tallyfold-cli makes the same run from a terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tallyfold.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, libcanberra0")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
