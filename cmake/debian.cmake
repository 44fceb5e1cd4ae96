# SPDX-License-Identifier: GPL-3.0-or-later
# The Linux install tree; debian/ packages it (scripts/package.sh).
include(GNUInstallDirs)
# Folders the install makes are 0755, not the 0775 of a group's umask (CMake
# still narrows them by a tighter one: scripts/package.sh sets 022).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS tallyfold tallyfold-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's version note is no part of the program (dh_strip drops it too).
find_program(OBJCOPY objcopy REQUIRED)
foreach(program tallyfold tallyfold-cli)
    install(CODE "execute_process(COMMAND ${OBJCOPY} --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")")
endforeach()
install(FILES src/app/ReadMe.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/tallyfold)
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
        set(source ${CMAKE_SOURCE_DIR}/debian/changelog)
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
install(FILES debian/copyright ${compressed}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tallyfold)

