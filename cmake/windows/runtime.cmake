# SPDX-License-Identifier: GPL-3.0-or-later
# What the Windows programs need beside them to start on a machine with
# nothing else installed: Qt's DLLs and plugins and the MinGW run time. They
# are copied into the build tree's program folder (so that tests and wine run
# the programs as shipped) and installed into the portable zip.
set(qt ${TALLYFOLD_QT_MINGW})
set(tallyfold_runtime_dlls ${qt}/bin/Qt6Core.dll ${qt}/bin/Qt6Gui.dll ${qt}/bin/Qt6Widgets.dll)
foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(path ${path} REALPATH)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "The MinGW run time ${name} is missing")
    endif()
    list(APPEND tallyfold_runtime_dlls ${path})
endforeach()
set(tallyfold_runtime_plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)
# Qt's own texts in Russian (Debian's qt6-translations-l10n), found through
# qt.conf beside the programs.
find_file(tallyfold_qtbase_ru qtbase_ru.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Only the tests: Qt Test, and the platform that needs no display.
set(tallyfold_test_dlls ${qt}/bin/Qt6Test.dll)
set(tallyfold_test_plugins platforms/qoffscreen.dll)

set(bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(commands)
foreach(dll ${tallyfold_runtime_dlls} ${tallyfold_test_dlls})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dll} ${bin}/)
endforeach()
foreach(plugin ${tallyfold_runtime_plugins} ${tallyfold_test_plugins})
    get_filename_component(folder ${plugin} DIRECTORY)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/${folder}
         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt}/plugins/${plugin} ${bin}/${folder}/)
endforeach()
list(APPEND commands
     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/cmake/windows/qt.conf ${bin}/
     COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/translations
     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${tallyfold_qtbase_ru} ${bin}/translations/)
add_custom_target(tallyfold_windows_runtime ALL ${commands}
                  COMMENT "Qt and the MinGW run time beside the programs" VERBATIM)

install(TARGETS tallyfold tallyfold-cli RUNTIME DESTINATION .)
install(FILES ${tallyfold_runtime_dlls} DESTINATION .)
foreach(plugin ${tallyfold_runtime_plugins})
    get_filename_component(folder ${plugin} DIRECTORY)
    install(FILES ${qt}/plugins/${plugin} DESTINATION ${folder})
endforeach()
# Notepad's text files: CR LF line ends and a UTF-8 byte-order mark. The help
# names the settings place of Windows (the help viewer shows this same file).
function(tallyfold_windows_text source target)
    file(READ ${source} text)
    foreach(pair IN LISTS ARGN)
        string(REPLACE "=>" ";" pair "${pair}")
        list(GET pair 0 from)
        list(GET pair 1 to)
        string(FIND "${text}" "${from}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${source} no longer says \"${from}\"")
        endif()
        string(REPLACE "${from}" "${to}" text "${text}")
    endforeach()
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    string(ASCII 239 187 191 bom)
    file(WRITE ${target} "${bom}${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
set(windows_texts ${CMAKE_BINARY_DIR}/windows-texts)
tallyfold_windows_text(${CMAKE_SOURCE_DIR}/src/app/ReadMe.txt ${windows_texts}/ReadMe.txt
                       "в ~/.config/Tallyfold/ или рядом с программой, если он уже там)=>у установленной программы — в %APPDATA%\\Tallyfold\\, у распакованной из zip — рядом с ней, а если туда писать нельзя — тоже в %APPDATA%\\Tallyfold\\)")
tallyfold_windows_text(${CMAKE_SOURCE_DIR}/LICENSE ${windows_texts}/LICENSE.txt)
# The licences of the DLLs beside the programs, from Debian's texts, and the
# Qt source they were built from (noted in the cache by build-qt-mingw.sh).
set(qt_source_note ${qt}/debian-source.txt)
if(NOT EXISTS ${qt_source_note})
    message(FATAL_ERROR "${qt} does not say which Qt source it was built from: "
                        "run scripts/build-qt-mingw.sh")
endif()
set(taglib_source_note ${TALLYFOLD_TAGLIB_MINGW}/debian-source.txt)
if(NOT EXISTS ${taglib_source_note})
    message(FATAL_ERROR "${TALLYFOLD_TAGLIB_MINGW} does not say which taglib source it was "
                        "built from: run scripts/build-taglib-mingw.sh")
endif()
find_program(tallyfold_python3 python3 REQUIRED)
execute_process(COMMAND ${tallyfold_python3} ${CMAKE_SOURCE_DIR}/cmake/windows/third-party.py
                        ${windows_texts}/third-party.plain ${qt_source_note}
                        ${taglib_source_note}
                COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/cmake/windows/third-party.py ${qt_source_note}
             ${taglib_source_note})
tallyfold_windows_text(${windows_texts}/third-party.plain ${windows_texts}/THIRD-PARTY.txt)
install(FILES cmake/windows/qt.conf ${windows_texts}/ReadMe.txt ${windows_texts}/LICENSE.txt
              ${windows_texts}/THIRD-PARTY.txt DESTINATION .)
install(FILES ${tallyfold_qtbase_ru} DESTINATION translations)
