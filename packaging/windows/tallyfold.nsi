; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer: a per-user install (no administrator) into
; %LOCALAPPDATA%\Programs\Tallyfold, a Start-menu shortcut, an entry in
; "Apps & features", and an uninstaller that removes what it installed.
; Made by scripts/package-windows.sh:
;   makensis -DVERSION=1.3.0 -DSTAGE=<unpacked zip> -DFILES=<list> -DSIZE_KB=<n>
;            -DCOPYRIGHT=<text> -DICON=<.ico> -DOUTFILE=<exe>
Unicode true
; NSIS's default 32-bit stub does not start under a 64-bit-only wine.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallyfold"
; Beside the programs, it tells them they are installed: their settings then
; live in %APPDATA%\Tallyfold, as each user's own (only the zip is portable).
!define MARK "Tallyfold.installed"
; The most folder levels an uninstall removes above the programs, whatever
; the registry says.
!define MAX_CREATED 16

Name "Tallyfold ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tallyfold"
InstallDirRegKey HKCU "${KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tallyfold.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Запустить Tallyfold"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "Tallyfold"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "Tallyfold developers"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка Tallyfold"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "OriginalFilename" "tallyfold-${VERSION}-win64-setup.exe"

; Windows lets no one write a program's file while the program runs, so a
; file of the programs that will not open for writing is held by a running
; Tallyfold. With the folder on the stack: asks to close Tallyfold, Retry
; asks again, Cancel (and a silent run) fails with nothing changed.
!macro REFUSE_WHILE_RUNNING UN
Function ${UN}RefuseWhileRunning
    Exch $R0
    Push $R1
    Push $R2
    Push $R3
    retry:
    StrCpy $R3 ""
    ${ForEach} $R1 0 2 + 1
        ${Select} $R1
        ${Case} 0
            StrCpy $R2 "$R0\tallyfold.exe"
        ${Case} 1
            StrCpy $R2 "$R0\tallyfold-cli.exe"
        ${CaseElse}
            StrCpy $R2 "$R0\Qt6Core.dll"
        ${EndSelect}
        ${If} ${FileExists} $R2
            ClearErrors
            FileOpen $R1 $R2 a
            ${If} ${Errors}
                StrCpy $R3 $R2
                ${Break}
            ${EndIf}
            FileClose $R1
        ${EndIf}
    ${Next}
    ${If} $R3 != ""
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Tallyfold запущен: файл $R3 занят.$\r$\nЗакройте Tallyfold и tallyfold-cli и нажмите «Повтор»." \
            /SD IDCANCEL IDRETRY retry
        SetErrorLevel 2
        Abort "Tallyfold запущен: ничего не изменено."
    ${EndIf}
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd
!macroend
!insertmacro REFUSE_WHILE_RUNNING ""
!insertmacro REFUSE_WHILE_RUNNING "un."

Section
    ; An older install: where the registry says, if its uninstaller is there.
    StrCpy $R5 ""
    StrCpy $R6 0
    ReadRegStr $R4 HKCU "${KEY}" "InstallLocation"
    ${If} $R4 != ""
    ${AndIf} ${FileExists} "$R4\uninstall.exe"
    ${AndIf} ${FileExists} "$R4\tallyfold.exe"
        StrCpy $R5 $R4
    ${EndIf}

    Push $INSTDIR
    Call RefuseWhileRunning
    ${If} $R5 != ""
        Push $R5
        Call RefuseWhileRunning
        ; The folders that install created stay ours when the same folder is
        ; installed again (an install before these were counted made its own).
        ClearErrors
        ReadRegDWORD $R6 HKCU "${KEY}" "CreatedFolders"
        ${If} ${Errors}
            StrCpy $R6 1
        ${EndIf}
        ; Its own uninstaller knows its files; the settings file stays.
        ExecWait '"$R5\uninstall.exe" /S _?=$R5' $0
        ${If} $0 != 0
            DetailPrint "Прежняя версия удалена не полностью (код $0)."
        ${EndIf}
        Delete "$R5\uninstall.exe"
        RMDir "$R5"
        ; Its settings, kept beside it, become this copy's.
        ${If} ${FileExists} "$R5\Tallyfold.ini"
        ${AndIfNot} ${FileExists} "$APPDATA\Tallyfold\Tallyfold.ini"
            CreateDirectory "$APPDATA\Tallyfold"
            CopyFiles /SILENT "$R5\Tallyfold.ini" "$APPDATA\Tallyfold\Tallyfold.ini"
        ${EndIf}
    ${EndIf}

    ; How many folders from the install folder up this install creates: an
    ; uninstall removes those (when empty) and never one the user had.
    StrCpy $R7 0
    StrCpy $R8 $INSTDIR
    ${Do}
        ${If} $R8 == ""
        ${OrIf} ${FileExists} "$R8\*.*"
            ${ExitDo}
        ${EndIf}
        IntOp $R7 $R7 + 1
        ${GetParent} $R8 $R8
    ${Loop}
    ${If} $R5 == $INSTDIR
    ${AndIf} $R6 > $R7
        StrCpy $R7 $R6
    ${EndIf}
    ${If} $R7 > ${MAX_CREATED}
        StrCpy $R7 ${MAX_CREATED}
    ${EndIf}

    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    FileOpen $0 "$INSTDIR\${MARK}" w
    FileWrite $0 "Tallyfold ${VERSION}$\r$\n"
    FileClose $0
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Tallyfold.lnk" "$INSTDIR\tallyfold.exe" "" "$INSTDIR\tallyfold.exe" 0 \
        SW_SHOWNORMAL "" "Нумерует mp3-файлы книги для плейера и пишет плей лист"
    WriteRegStr HKCU "${KEY}" "DisplayName" "Tallyfold"
    WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${KEY}" "Publisher" "Tallyfold developers"
    WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\tallyfold.exe,0"
    WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD HKCU "${KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${KEY}" "CreatedFolders" $R7
SectionEnd

Section "Uninstall"
    Push $INSTDIR
    Call un.RefuseWhileRunning
    ; The count is this install's only when the entry names this folder.
    StrCpy $R7 0
    ReadRegStr $R4 HKCU "${KEY}" "InstallLocation"
    ${If} $R4 == $INSTDIR
        ClearErrors
        ReadRegDWORD $R7 HKCU "${KEY}" "CreatedFolders"
        ${If} ${Errors}
            StrCpy $R7 1
        ${EndIf}
        ${If} $R7 > ${MAX_CREATED}
            StrCpy $R7 ${MAX_CREATED}
        ${EndIf}
        DeleteRegKey HKCU "${KEY}"
        Delete "$SMPROGRAMS\Tallyfold.lnk"
    ${EndIf}

    ; Exactly the files the installer put there (the list is made with it).
    !include "${FILES}"
    Delete "$INSTDIR\${MARK}"
    Delete "$INSTDIR\uninstall.exe"
    ; The settings: under APPDATA, or beside the program for an older install.
    ; A silent uninstall keeps them.
    ${If} ${FileExists} "$INSTDIR\Tallyfold.ini"
    ${OrIf} ${FileExists} "$APPDATA\Tallyfold\Tallyfold.ini"
        MessageBox MB_YESNO|MB_ICONQUESTION "Оставить файл настроек Tallyfold.ini?" /SD IDYES IDYES keep
        Delete "$INSTDIR\Tallyfold.ini"
        Delete "$APPDATA\Tallyfold\Tallyfold.ini"
        RMDir "$APPDATA\Tallyfold"
        keep:
    ${EndIf}
    ; The folders the install created, from the deepest, each only if empty.
    StrCpy $R8 $INSTDIR
    ${DoWhile} $R7 > 0
        ${IfThen} $R8 == "" ${|} ${ExitDo} ${|}
        RMDir $R8
        ${GetParent} $R8 $R8
        IntOp $R7 $R7 - 1
    ${Loop}
SectionEnd
