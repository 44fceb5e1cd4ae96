# SPDX-License-Identifier: GPL-3.0-or-later
# The toolchain of the "windows" preset: MinGW-w64 cross compilers and the Qt
# for Windows that scripts/build-qt-mingw.sh keeps in its cache.
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_tallyfold_cache "$ENV{XDG_CACHE_HOME}")
else()
    set(_tallyfold_cache "$ENV{HOME}/.cache")
endif()
set(TALLYFOLD_QT_MINGW "${_tallyfold_cache}/tallyfold/qt-6.4.2-mingw64"
    CACHE PATH "Qt built for 64-bit Windows")
if(NOT EXISTS "${TALLYFOLD_QT_MINGW}/.complete")
    message(FATAL_ERROR "No Qt for Windows in ${TALLYFOLD_QT_MINGW}: run scripts/build-qt-mingw.sh first.")
endif()
# TagLib, static, from scripts/build-taglib-mingw.sh: pkg-config is told to
# look there only, never at the build machine's own taglib.pc.
set(TALLYFOLD_TAGLIB_MINGW "${_tallyfold_cache}/tallyfold/taglib-1.13-mingw64"
    CACHE PATH "TagLib built for 64-bit Windows")
if(NOT EXISTS "${TALLYFOLD_TAGLIB_MINGW}/.complete")
    message(FATAL_ERROR "No TagLib for Windows in ${TALLYFOLD_TAGLIB_MINGW}: run scripts/build-taglib-mingw.sh first.")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${TALLYFOLD_TAGLIB_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# Qt's toolchain file holds the path of the toolchain Qt was built with, which
# may be in a clone that is gone: it loads ours instead.
set(QT_CHAINLOAD_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
include("${TALLYFOLD_QT_MINGW}/lib/cmake/Qt6/qt.toolchain.cmake")
# Its library is found where it lies, not under the MinGW root.
list(APPEND CMAKE_FIND_ROOT_PATH "${TALLYFOLD_TAGLIB_MINGW}")
