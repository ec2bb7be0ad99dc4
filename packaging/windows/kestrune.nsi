; The Windows installer of Kestrune, built by scripts/package-windows.sh with
; Debian's makensis. That script passes:
;   VERSION       the project version, "1.00"
;   VERSION_QUAD  the same as the four numbers a version record wants, "1.0.0.0"
;   PAYLOAD       an include file with the macros InstallPayload and
;                 RemovePayload: one File and one Delete line per shipped file
;   ICON          the application icon (.ico)
;   LICENSE       the copyright and licence, as shown on the licence page
;   OUTFILE       the installer to write
;   DESCRIPTION   what Kestrune is, for the list of installed programs
; and where they are known:
;   HOMEPAGE      the web address for the list of installed programs
;   SIGN          a command that signs the file %1 in place (the uninstaller
;                 is written here, so it is signed here)
;
; Two kinds of install (the "Choose Users" page, or /AllUsers and
; /CurrentUser on the command line):
;   for anyone who uses the computer: Program Files\Kestrune, the Start menu
;     of all users, the entry in HKLM; needs administrator rights, and is the
;     default for an administrator;
;   only for the current user: %LOCALAPPDATA%\Programs\Kestrune, the user's
;     Start menu, the entry in HKCU; needs no administrator, and is the only
;     kind for a user without administrator rights.
; /S and /D= are NSIS's own. An earlier install of the same kind is removed
; by its own uninstaller first, so an upgrade leaves one copy and one entry,
; wherever the first one went.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; The manifest's "highestAvailable": an administrator is asked to elevate,
; anyone else runs the installer as they are and installs for themselves.
RequestExecutionLevel highest
; Visual styles (Common Controls 6) and DPI awareness in the installer's and
; the uninstaller's manifests.
XPStyle on
ManifestDPIAware true
ManifestDPIAwareness "PerMonitorV2,System"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include ${PAYLOAD}

!define APP_NAME "Kestrune"
!define PUBLISHER "The Kestrune developers"
!define EXE "kestrune.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"
!define APP_KEY "Software\${APP_NAME}"

Name "${APP_NAME} ${VERSION}"
OutFile "${OUTFILE}"
; No InstallDir: $INSTDIR is empty in .onInit unless /D= gave it, and the
; kind of install chosen then gives the default.
BrandingText "${APP_NAME} ${VERSION}, ${PUBLISHER}"
ShowInstDetails nevershow
ShowUninstDetails nevershow
!ifdef SIGN
    !uninstfinalize '${SIGN}'
!endif

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=0 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${APP_NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright 2026 ${PUBLISHER}"

Var AllUsers        ; 1: for anyone who uses the computer, 0: for this user
Var IsAdmin         ; 1 when the process may write Program Files and HKLM
Var ChosenDir       ; the folder of /D=, which outranks every default
Var AllUsersButton
Var CurrentUserButton
Var OwnCopyRemoved

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "&Run ${APP_NAME}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunInstalledProgram

!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "Copyright and licence of ${APP_NAME}."
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom UsersPage UsersPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; A running program's file cannot be opened for writing; that is the test of
; whether the Kestrune in FOLDER is running. Aborts with a clear message
; (only the exit code in silent mode).
!macro RefuseIfRunning FOLDER
    ${If} ${FileExists} "${FOLDER}\${EXE}"
        ClearErrors
        FileOpen $R9 "${FOLDER}\${EXE}" a
        ${If} ${Errors}
            MessageBox MB_OK|MB_ICONSTOP "Kestrune is running from ${FOLDER}. Close Kestrune, then try again." /SD IDOK
            !insertmacro QuitWith 3
        ${EndIf}
        FileClose $R9
    ${EndIf}
!macroend

!macro QuitWith CODE
    !ifdef __UNINSTALL__
        Call un.RemoveOwnCopy
    !endif
    SetErrorLevel ${CODE}
    Quit
!macroend

; The kind of install: SetShellVarContext makes $SMPROGRAMS and the SHCTX
; registry root follow it.
!macro UseKind ALL
    StrCpy $AllUsers ${ALL}
    ${If} $AllUsers == 1
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
!macroend

; Whether this process has administrator rights ($IsAdmin).
!macro FindRights
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
        StrCpy $IsAdmin 1
    ${Else}
        StrCpy $IsAdmin 0
    ${EndIf}
!macroend

; $INSTDIR for the kind of install: the folder of /D=, else the folder of an
; earlier install of that kind, else the default.
Function DefaultFolder
    ${If} $ChosenDir != ""
        StrCpy $INSTDIR $ChosenDir
        Return
    ${EndIf}
    ReadRegStr $INSTDIR SHCTX "${APP_KEY}" "InstallDir"
    ${If} $INSTDIR != ""
        Return
    ${EndIf}
    ${If} $AllUsers == 1
        StrCpy $INSTDIR "$PROGRAMFILES64\${APP_NAME}"
    ${Else}
        ; FOLDERID_UserProgramFiles: %LOCALAPPDATA%\Programs
        GetKnownFolderPath $INSTDIR {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
        ${If} $INSTDIR == ""
            StrCpy $INSTDIR "$LOCALAPPDATA\Programs"
        ${EndIf}
        StrCpy $INSTDIR "$INSTDIR\${APP_NAME}"
    ${EndIf}
FunctionEnd

Function .onInit
    SetRegView 64
    StrCpy $ChosenDir $INSTDIR
    !insertmacro FindRights
    ; An administrator installs for everyone unless only a per-user install
    ; is there to upgrade.
    ${If} $IsAdmin == 1
        !insertmacro UseKind 1
        ReadRegStr $0 HKLM "${APP_KEY}" "InstallDir"
        ReadRegStr $1 HKCU "${APP_KEY}" "InstallDir"
        ${If} $0 == ""
        ${AndIf} $1 != ""
            !insertmacro UseKind 0
        ${EndIf}
    ${Else}
        !insertmacro UseKind 0
    ${EndIf}
    ${GetParameters} $2
    ClearErrors
    ${GetOptions} $2 "/CurrentUser" $3
    ${IfNot} ${Errors}
        !insertmacro UseKind 0
    ${EndIf}
    ClearErrors
    ${GetOptions} $2 "/AllUsers" $3
    ${IfNot} ${Errors}
        ${If} $IsAdmin != 1
            MessageBox MB_OK|MB_ICONSTOP "Installing Kestrune for anyone who uses this computer needs administrator rights." /SD IDOK
            !insertmacro QuitWith 5
        ${EndIf}
        !insertmacro UseKind 1
    ${EndIf}
    Call DefaultFolder
    ; At once, before any page; the section checks again, in the folder
    ; chosen by then.
    !insertmacro RefuseIfRunning "$INSTDIR"
FunctionEnd

Function UsersPage
    !insertmacro MUI_HEADER_TEXT "Choose Users" "Choose for whom to install ${APP_NAME}."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 24u "Install ${APP_NAME} for anyone who uses this computer, or only for yourself."
    Pop $0
    ${NSD_CreateRadioButton} 10u 32u 100% 12u "&Anyone who uses this computer (needs administrator rights)"
    Pop $AllUsersButton
    ${NSD_CreateRadioButton} 10u 50u 100% 12u "&Only for me"
    Pop $CurrentUserButton
    ${If} $IsAdmin != 1
        EnableWindow $AllUsersButton 0
        ${NSD_CreateLabel} 10u 72u 100% 24u "Your account has no administrator rights, so ${APP_NAME} can only be installed for you."
        Pop $0
    ${EndIf}
    ${If} $AllUsers == 1
        ${NSD_Check} $AllUsersButton
    ${Else}
        ${NSD_Check} $CurrentUserButton
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function UsersPageLeave
    ${NSD_GetState} $AllUsersButton $0
    ${If} $0 == ${BST_CHECKED}
        !insertmacro UseKind 1
    ${Else}
        !insertmacro UseKind 0
    ${EndIf}
    Call DefaultFolder
    !insertmacro RefuseIfRunning "$INSTDIR"
FunctionEnd

; The finish page starts Kestrune through Explorer, so that it runs with the
; user's own rights, not with the installer's elevated ones.
Function RunInstalledProgram
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\${EXE}"'
FunctionEnd

; Removes FOLDER if it is empty, and then the empty folders above it up to
; CREATED, the highest folder that its install made; nothing above CREATED,
; and nothing if CREATED does not hold FOLDER (comparisons ignore letter
; case). Not /r: files the user put there stay, and so do their folders.
; Uses $R5 to $R8.
!macro RemoveMadeFolders FOLDER CREATED
    StrCpy $R5 "${CREATED}"
    StrCpy $R6 "${FOLDER}"
    RMDir "$R6"
    StrLen $R7 "$R5"
    StrCpy $R8 "$R6" $R7
    ${If} $R8 != $R5
        StrCpy $R5 ""
    ${EndIf}
    ${Do}
        ${If} $R5 == ""
        ${OrIf} $R6 == $R5
            ${Break}
        ${EndIf}
        ${GetParent} "$R6" $R6
        ${If} $R6 == ""
            ${Break}
        ${EndIf}
        RMDir "$R6"
    ${Loop}
!macroend

Section "Kestrune"
    !insertmacro RefuseIfRunning "$INSTDIR"
    ; An earlier install of this kind, possibly in another folder: its own
    ; uninstaller, run in place (_?=), takes away exactly what it put there.
    ReadRegStr $0 SHCTX "${APP_KEY}" "InstallDir"
    ReadRegStr $2 SHCTX "${APP_KEY}" "CreatedFolder"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
        !insertmacro RefuseIfRunning "$0"
        ExecWait '"$0\${UNINSTALLER}" /S _?=$0' $1
        ${If} $1 != 0
            MessageBox MB_OK|MB_ICONSTOP "The earlier Kestrune in $0 could not be removed (error $1)." /SD IDOK
            !insertmacro QuitWith 4
        ${EndIf}
        ; Run in place, the old uninstaller cannot remove itself, nor so its
        ; folder and the folders above that its install made.
        Delete "$0\${UNINSTALLER}"
        !insertmacro RemoveMadeFolders "$0" "$2"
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

    WriteRegStr SHCTX "${APP_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr SHCTX "${APP_KEY}" "CreatedFolder" "$6"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Comments" "${DESCRIPTION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    !ifdef HOMEPAGE
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "HelpLink" "${HOMEPAGE}"
    !endif
    ; YYYYMMDD, in local time, as the list of installed programs reads it.
    ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $7
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallDate" "$2$1$0"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as the list of installed programs reads it.
    ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $2
SectionEnd

; The uninstaller runs as a copy of itself in a folder of its own in the
; temporary folder (NSIS's ~nsu*.tmp), which it cannot delete while it runs,
; and which Windows would delete at the next start only for an administrator.
; So a hidden command interpreter, from the system folder, deletes that
; folder once the copy has ended: it tries after about one, two and four
; seconds (ping is the one way to wait that every Windows has).
Function un.RemoveOwnCopy
    ${If} $OwnCopyRemoved == 1
        Return
    ${EndIf}
    StrCpy $OwnCopyRemoved 1
    ${GetParent} "$EXEDIR" $0
    ${GetFileName} "$EXEDIR" $1
    StrCpy $2 $1 4
    StrCpy $3 $1 "" -4
    ${If} $0 != $TEMP
    ${OrIf} $2 != "~nsu"
    ${OrIf} $3 != ".tmp"
        Return
    ${EndIf}
    StrCpy $4 '"$SYSDIR\PING.EXE" -n 2 127.0.0.1 >nul & rd /s /q "$EXEDIR" 2>nul'
    StrCpy $5 '"$SYSDIR\PING.EXE" -n 3 127.0.0.1 >nul & rd /s /q "$EXEDIR" 2>nul'
    ; It starts in $OUTDIR, which must not be the folder it deletes.
    SetOutPath "$TEMP"
    ExecShell "open" "$SYSDIR\cmd.exe" '/d /q /c "$4 & $4 & $5"' SW_HIDE
FunctionEnd

Function un.onInit
    SetRegView 64
    !insertmacro FindRights
    ; The kind of install is the one whose record names this folder.
    ReadRegStr $0 HKLM "${APP_KEY}" "InstallDir"
    ReadRegStr $1 HKCU "${APP_KEY}" "InstallDir"
    ${If} $0 == $INSTDIR
        !insertmacro UseKind 1
    ${ElseIf} $1 == $INSTDIR
        !insertmacro UseKind 0
    ${ElseIf} $IsAdmin == 1
        !insertmacro UseKind 1
    ${Else}
        !insertmacro UseKind 0
    ${EndIf}
    ${If} $AllUsers == 1
    ${AndIf} $IsAdmin != 1
        MessageBox MB_OK|MB_ICONSTOP "Removing Kestrune for anyone who uses this computer needs administrator rights." /SD IDOK
        !insertmacro QuitWith 5
    ${EndIf}
    ; Before anything is removed: a half-removed Kestrune would not run.
    !insertmacro RefuseIfRunning "$INSTDIR"
FunctionEnd

Function un.onUninstSuccess
    Call un.RemoveOwnCopy
FunctionEnd

Function un.onUninstFailed
    Call un.RemoveOwnCopy
FunctionEnd

Function un.onGUIEnd
    Call un.RemoveOwnCopy
FunctionEnd

Section "Uninstall"
    !insertmacro RefuseIfRunning "$INSTDIR"
    !insertmacro RemovePayload
    Delete "$INSTDIR\${UNINSTALLER}"
    ; The folders above it that the install did not make, or that hold
    ; something else now, stay.
    ReadRegStr $5 SHCTX "${APP_KEY}" "CreatedFolder"
    !insertmacro RemoveMadeFolders "$INSTDIR" "$5"
    Delete "$SMPROGRAMS\${APP_NAME}.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    DeleteRegKey SHCTX "${APP_KEY}"
SectionEnd
