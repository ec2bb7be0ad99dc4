; The Windows installer of Kestrune, built by scripts/package-windows.sh with
; Debian's makensis. That script passes:
;   VERSION       the project version, "1.00"
;   VERSION_QUAD  the same as the four numbers a version record wants, "1.0.0.0"
;   PAYLOAD       an include file with the macros InstallPayload and
;                 RemovePayload: one File and one Delete line per shipped file
;   ICON          the application icon (.ico)
;   OUTFILE       the installer to write
;
; Per-machine install into Program Files\Kestrune (64-bit), one Start-menu
; shortcut, the uninstaller registered under the Uninstall key. /S and /D=
; are NSIS's own. An earlier install is removed by its own uninstaller first,
; so an upgrade leaves one copy and one entry, wherever the first one went.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include LogicLib.nsh
!include FileFunc.nsh
!include ${PAYLOAD}

!define APP_NAME "Kestrune"
!define PUBLISHER "The Kestrune developers"
!define EXE "kestrune.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"
!define APP_KEY "Software\${APP_NAME}"

Name "${APP_NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP_NAME}"
InstallDirRegKey HKLM "${APP_KEY}" "InstallDir"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=0 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${APP_NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright 2026 ${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; A running program's file cannot be opened for writing; that is the test of
; whether the Kestrune in FOLDER is running. Aborts with a clear message
; (only the exit code in silent mode).
!macro RefuseIfRunning FOLDER
    ${If} ${FileExists} "${FOLDER}\${EXE}"
        ClearErrors
        FileOpen $R9 "${FOLDER}\${EXE}" a
        ${If} ${Errors}
            MessageBox MB_OK|MB_ICONSTOP "Kestrune is running from ${FOLDER}. Close Kestrune, then try again." /SD IDOK
            SetErrorLevel 3
            Quit
        ${EndIf}
        FileClose $R9
    ${EndIf}
!macroend

Function .onInit
    SetShellVarContext all
    SetRegView 64
    ; At once, before any page; the section checks again, in the folder
    ; chosen by then.
    !insertmacro RefuseIfRunning "$INSTDIR"
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
    ; Before anything is removed: a half-removed Kestrune would not run.
    !insertmacro RefuseIfRunning "$INSTDIR"
FunctionEnd

Section "Kestrune"
    !insertmacro RefuseIfRunning "$INSTDIR"
    ; An earlier install, possibly in another folder: its own uninstaller,
    ; run in place (_?=), takes away exactly what it put there.
    ReadRegStr $0 HKLM "${APP_KEY}" "InstallDir"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
        !insertmacro RefuseIfRunning "$0"
        ExecWait '"$0\${UNINSTALLER}" /S _?=$0' $1
        ${If} $1 != 0
            MessageBox MB_OK|MB_ICONSTOP "The earlier Kestrune in $0 could not be removed (error $1)." /SD IDOK
            SetErrorLevel 4
            Quit
        ${EndIf}
        ; Run in place, the old uninstaller cannot remove itself.
        Delete "$0\${UNINSTALLER}"
        RMDir "$0"
    ${EndIf}

    ; The highest folder that the install makes (all of $INSTDIR's that do
    ; not exist yet), for the uninstaller to remove again.
    StrCpy $5 "$INSTDIR"
    StrCpy $6 ""
    ${Do}
        ${If} $5 == ""
        ${OrIf} ${FileExists} "$5\*.*"
            ${Break}
        ${EndIf}
        StrCpy $6 "$5"
        ${GetParent} "$5" $5
    ${Loop}

    SetOutPath "$INSTDIR"
    !insertmacro InstallPayload
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    ; The shortcut starts in the install folder and takes the program's icon.
    CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

    WriteRegStr HKLM "${APP_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${APP_KEY}" "CreatedFolder" "$6"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as the list of installed programs reads it.
    ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
SectionEnd

Section "Uninstall"
    !insertmacro RefuseIfRunning "$INSTDIR"
    !insertmacro RemovePayload
    Delete "$INSTDIR\${UNINSTALLER}"
    ; Not /r: files the user put there stay, and so does their folder. So do
    ; the folders above it that the install did not make, or that hold
    ; something else now.
    ReadRegStr $5 HKLM "${APP_KEY}" "CreatedFolder"
    RMDir "$INSTDIR"
    ; Only a folder that holds $INSTDIR (comparisons ignore letter case).
    StrLen $7 "$5"
    StrCpy $8 "$INSTDIR" $7
    ${If} $8 != $5
        StrCpy $5 ""
    ${EndIf}
    StrCpy $6 "$INSTDIR"
    ${Do}
        ${If} $5 == ""
        ${OrIf} $6 == $5
            ${Break}
        ${EndIf}
        ${GetParent} "$6" $6
        ${If} $6 == ""
            ${Break}
        ${EndIf}
        RMDir "$6"
    ${Loop}
    Delete "$SMPROGRAMS\${APP_NAME}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${APP_KEY}"
SectionEnd
