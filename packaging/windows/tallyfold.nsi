; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer: a per-user install (no administrator) into
; %LOCALAPPDATA%\Programs\Tallyfold, a Start-menu shortcut, an entry in
; "Apps & features", and an uninstaller that removes what it installed.
; Made by scripts/package-windows.sh:
;   makensis -DVERSION=1.2.0 -DSTAGE=<unpacked zip> -DFILES=<list> -DOUTFILE=<exe>
Unicode true
; NSIS's default 32-bit stub does not start under a 64-bit-only wine.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Russian.nlf"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallyfold"

Name "Tallyfold ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tallyfold"
InstallDirRegKey HKCU "${KEY}" "InstallLocation"
ShowInstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Tallyfold.lnk" "$INSTDIR\tallyfold.exe" "" "$INSTDIR\tallyfold.exe" 0
    WriteRegStr HKCU "${KEY}" "DisplayName" "Tallyfold"
    WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${KEY}" "Publisher" "Tallyfold developers"
    WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\tallyfold.exe,0"
    WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; Exactly the files the installer put there (the list is made with it).
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\Tallyfold.lnk"
    DeleteRegKey HKCU "${KEY}"
    ; The settings: beside the program where it may write, else under APPDATA.
    ; A silent uninstall keeps them.
    IfFileExists "$INSTDIR\Tallyfold.ini" ask 0
    IfFileExists "$APPDATA\Tallyfold\Tallyfold.ini" ask done
    ask:
    MessageBox MB_YESNO|MB_ICONQUESTION "Оставить файл настроек Tallyfold.ini?" /SD IDYES IDYES done
    Delete "$INSTDIR\Tallyfold.ini"
    Delete "$APPDATA\Tallyfold\Tallyfold.ini"
    RMDir "$APPDATA\Tallyfold"
    done:
    RMDir "$INSTDIR"
SectionEnd
