; Setup of Quellmark Vantorel: a per-user installer that places the programs
; and the release kit, imports the player's own disc dump with
; QuellmarkDiscImport.exe, makes the shortcuts and the installed-apps entry,
; and writes an uninstaller that keeps the player's saves and settings.
;
; The same script makes "Select disc image" (QuellmarkSelectDisc.exe) when
; SELECT_DISC_ONLY is defined: the disc page alone, no payload, run from the
; installation it sits in.
;
; makensis -DVERSION=<version> -DFILE_VERSION=<a.b.c.d> -DVERSION_ORDER=<a.b.c.d> -DSOURCE=<repository>
;          -DOUTFILE=<exe> [-DPAYLOAD=<staged folder> -DDISC_KB=<disc> -DBUILD_KB=<build>
;          -DPAYLOAD_LIST=<the payload macro make_installer.cmake writes>
;          -DDEEPEST_PATH=<longest path below the installation>]
;          [-DSELECT_DISC_ONLY] [-DSIGN_COMMAND=<command signing "%1">]
;          QuellmarkVantorel.nsi
;
; Silent use: setup.exe /S [/DISC=<dump>] /D=<folder> (/D last, unquoted).
; The installation folder is ours alone: a folder that holds other files gets
; a "Quellmark Vantorel" folder below it, and what setup installs is listed in
; it (setup/installed_files.h), so that an upgrade and the uninstaller remove
; exactly that and what our programs make.
; Exit codes, silent or not (see ExitCode below): 0 installed; 1 the dump is
; not the supported disc; 2 a form of dump that cannot be imported; 3 the
; folder cannot be used; 4 not enough free space; 5 any other failure;
; 6 the launcher, the game or another setup is running; 7 a newer version is
; installed there (the wizard asks instead). The uninstaller: 0, 5 or 6.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"
!include "WinMessages.nsh"
!include "WordFunc.nsh"

!ifndef VERSION | FILE_VERSION | VERSION_ORDER | SOURCE | OUTFILE
  !error "VERSION, FILE_VERSION, VERSION_ORDER, SOURCE and OUTFILE must be defined"
!endif

; A signed release: the command signs each program makensis writes, this
; one (the installer, or "Select disc image") and the uninstaller it carries.
!ifdef SIGN_COMMAND
  !finalize '${SIGN_COMMAND}' = 0
  !uninstfinalize '${SIGN_COMMAND}' = 0
!endif

; Facts that live in the programs' own code are read from there.
!searchparse /file "${SOURCE}/launcher/interactive.cpp" `instanceMutexName[] = L"` LAUNCHER_MUTEX_ESCAPED `";`
!searchreplace LAUNCHER_MUTEX "${LAUNCHER_MUTEX_ESCAPED}" "\\" "\"
!searchparse /file "${SOURCE}/common/installation_layout.h" `gameExecutableName[] = L"` GAME_EXE `";`
!searchparse /file "${SOURCE}/common/shared_files.h" `return gameFolder / L"` BUILD_STAMP `";`
!searchparse /file "${SOURCE}/setup/import_log.h" `importLogName[] = L"` IMPORT_LOG `";`
!searchparse /file "${SOURCE}/setup/installed_files.h" `installedFilesListName[] = L"` INSTALLED_LIST `";`

!define PRODUCT "Quellmark Vantorel"
!define PUBLISHER "Quellmark Vantorel"
!define APP_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QuellmarkVantorel"
!define IMPORT_EXE "QuellmarkDiscImport.exe"
!define LAUNCHER_EXE "QuellmarkLauncher.exe"
!define SELECT_DISC_EXE "QuellmarkSelectDisc.exe"
!define SETUP_COPY "QuellmarkSetup.exe"
!define UNINSTALLER "Uninstall.exe"
!define START_MENU "$SMPROGRAMS\${PRODUCT}"
; Held by setup, "Select disc image" and the uninstaller while they run.
!define SETUP_MUTEX "QuellmarkVantorelSetup"

; Exit codes.
!define EXIT_INSTALLED 0
!define EXIT_WRONG_DISC 1
!define EXIT_UNUSABLE_DUMP 2
!define EXIT_FOLDER 3
!define EXIT_SPACE 4
!define EXIT_FAILED 5
!define EXIT_RUNNING 6
!define EXIT_NEWER_INSTALLED 7

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"
!ifdef SELECT_DISC_ONLY
  Caption "${PRODUCT}: select disc image"
  InstallButtonText "Import"
  VIAddVersionKey "FileDescription" "${PRODUCT}: select disc image"
!else
  Caption "${PRODUCT} ${VERSION} Setup"
  VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
  ; The launcher keeps its settings inside the installation, so it must be a
  ; folder the player can write without administrator rights.
  InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
  InstallDirRegKey HKCU "${APP_KEY}" "InstallLocation"
!endif

!define MUI_ICON "${SOURCE}/launcher/res/launcher.ico"
!define MUI_UNICON "${SOURCE}/launcher/res/launcher.ico"
!define MUI_ABORTWARNING
; Our pictures, in the launcher's colours (drawn by res/make_wizard_art.sh).
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${SOURCE}/setup/installer/res/header.bmp"
!define MUI_HEADERIMAGE_UNBITMAP "${SOURCE}/setup/installer/res/header.bmp"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SOURCE}/setup/installer/res/wizard.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SOURCE}/setup/installer/res/wizard.bmp"

Var DiscPath        ; the dump to import; empty: keep the installed disc
Var KeepDisc        ; 1 when the installed disc is kept (and checked again)
Var HasInstalledDisc
Var DiscField
Var KeepRadio
Var ChooseRadio
Var BrowseButton
Var ImportMessage   ; the import's final ERROR text, or what went wrong
Var ExitCode
Var RequestedFolder ; the /D= of the command line, as given
Var InstalledList   ; the new list of installed files while the section writes it
Var InstallHeader   ; the install page's header when it ends
Var InstallSubheader
Var WaitedMs        ; how long DeleteWaiting or RenameWaiting has waited

; A scanner, the search indexer or a sync tool may hold a file we wrote for a
; while, not sharing deletion: a delete or rename of it is tried again for up
; to 30 s, as the builder and the disc import do.
!macro DeleteWaiting file
  StrCpy $WaitedMs 0
  ${Do}
    Delete "${file}"
    ${IfNot} ${FileExists} "${file}"
    ${OrIf} $WaitedMs >= 30000
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $WaitedMs $WaitedMs + 250
  ${Loop}
!macroend
!macro RenameWaiting from to
  StrCpy $WaitedMs 0
  ${Do}
    ClearErrors
    Rename "${from}" "${to}"
    ${IfNot} ${Errors}
    ${OrIf} $WaitedMs >= 30000
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $WaitedMs $WaitedMs + 250
  ${Loop}
!macroend

; ---------------------------------------------------------------- pages

!ifndef SELECT_DISC_ONLY
  !define MUI_WELCOMEPAGE_TEXT "Setup installs ${PRODUCT} ${VERSION}: the launcher, the tools that build the game on your PC, and your own disc image of Quellmark USA, which you choose on the way.$\r$\n$\r$\nClose ${PRODUCT} if it is running, then click Next to continue."
  !insertmacro MUI_PAGE_WELCOME
  ; The folder page's own check would only grey out the button; ours says why.
  !define MUI_DIRECTORYPAGE_VERIFYONLEAVE
  !define MUI_PAGE_CUSTOMFUNCTION_SHOW FolderPageShow
  !define MUI_PAGE_CUSTOMFUNCTION_LEAVE FolderPageLeave
  !insertmacro MUI_PAGE_DIRECTORY
  !insertmacro MUI_PAGE_COMPONENTS
!endif
Page custom DiscPageCreate DiscPageLeave
; The install page stays, so the player can read the import's lines.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!ifdef SELECT_DISC_ONLY
  !define MUI_PAGE_HEADER_TEXT "Importing your disc image"
  !define MUI_PAGE_HEADER_SUBTEXT "Your dump is copied into the installation and checked."
  !define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Stopped"
  !define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "Your disc image was not changed."
  !define MUI_FINISHPAGE_TITLE "Select disc image"
!endif
; Set by the section: a refused or cancelled import is no success. Short,
; beside the header picture; the whole message is on the finish page.
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "$InstallHeader"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "$InstallSubheader"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${LAUNCHER_EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "$ImportMessage"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH

!ifndef SELECT_DISC_ONLY
  ; Three lines at most: the page cuts a fourth.
  !define MUI_UNCONFIRMPAGE_TEXT_TOP "Removes what setup installed here and what the builds made. Kept: your saves and logs (%LOCALAPPDATA%\QuellmarkVantorel), your settings, a disc image you placed yourself and every file setup did not install."
  !insertmacro MUI_UNPAGE_CONFIRM
  !insertmacro MUI_UNPAGE_INSTFILES
  !define MUI_FINISHPAGE_TITLE "${PRODUCT} was removed"
  !define MUI_FINISHPAGE_TEXT "Your saves and logs are kept in %LOCALAPPDATA%\QuellmarkVantorel, and your settings \
      (launcher.ini, settings.toml, mods\state.toml, keybinds.ini) in the installation's game folder. Delete them \
      yourself if you no longer want them; a new installation in the same folder uses them again."
  !insertmacro MUI_UNPAGE_FINISH
!endif

!insertmacro MUI_LANGUAGE "English"

; ---------------------------------------------------------------- helpers

; Ends setup with an exit code; the message goes to a box unless silent.
!macro FailWith code message
  StrCpy $ExitCode ${code}
  SetErrorLevel ${code}
  IfSilent +2
    MessageBox MB_OK|MB_ICONSTOP "${message}" /SD IDOK
  Quit
!macroend

; Creates the mutex of setup's programs, kept until the process ends; $0 is
; the error code: 183 when another one holds it.
!macro TakeSetupMutex
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "${SETUP_MUTEX}") p.r1 ?e'
  Pop $0
!macroend

; The text in var without the line end it was read with (scratch: another variable).
!macro TrimLineEnd var scratch
  ${Do}
    StrCpy ${scratch} ${var} 1 -1
    ${If} ${scratch} != "$\n"
    ${AndIf} ${scratch} != "$\r"
      ${Break}
    ${EndIf}
    StrCpy ${var} ${var} -1
  ${Loop}
!macroend

; True ($0 = 1) while the launcher runs; the game runs only under it.
!macro LauncherRunningTest un
Function ${un}LauncherRunning
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${LAUNCHER_MUTEX}") p.r1'
  ${If} $1 P<> 0
    System::Call 'kernel32::CloseHandle(p r1)'
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
FunctionEnd
!macroend
!insertmacro LauncherRunningTest ""
!ifndef SELECT_DISC_ONLY
  !insertmacro LauncherRunningTest "un."
!endif

; The value of a "/NAME=" option in the command-line text $2 ($0 = name
; with "=", result in $1; empty when absent). Scripts quote it either way:
; /DISC="C:\a b\x.cue" or, as a program that quotes whole arguments writes
; it, "/DISC=C:\a b\x.cue". Unquoted, the value ends at the next " /".
Function CommandLineOption
  Push $R9
  StrLen $3 $0
  StrLen $4 $2
  StrCpy $1 ""
  StrCpy $5 0
  ; A quote compared in LogicLib's macros loses its quoting, a register does not.
  StrCpy $R9 `"`
  ${DoWhile} $5 < $4
    StrCpy $6 $2 $3 $5
    ${If} $6 == $0
      StrCpy $8 ""  ; the character that ends the value; empty: " /" or the end
      ${If} $5 > 0
        IntOp $7 $5 - 1
        StrCpy $9 $2 1 $7
        ${If} $9 == $R9
          StrCpy $8 $R9
        ${EndIf}
      ${EndIf}
      IntOp $5 $5 + $3
      StrCpy $9 $2 1 $5
      ${If} $8 == ""
      ${AndIf} $9 == $R9
        StrCpy $8 $R9
        IntOp $5 $5 + 1
      ${EndIf}
      StrCpy $7 $5
      ${DoWhile} $7 < $4
        StrCpy $9 $2 1 $7
        ${If} $8 != ""
          ${If} $9 == $8
            ${Break}
          ${EndIf}
        ${Else}
          StrCpy $9 $2 2 $7
          ${If} $9 == " /"
            ${Break}
          ${EndIf}
        ${EndIf}
        IntOp $7 $7 + 1
      ${Loop}
      IntOp $7 $7 - $5
      StrCpy $1 $2 $7 $5
      ${Break}
    ${EndIf}
    IntOp $5 $5 + 1
  ${Loop}
  Pop $R9
FunctionEnd

; The text after "ERROR " in the last such line of the import's log, in
; $ImportMessage (empty when there is none). The log is UTF-8 and may name
; the player's files, so it is decoded by the system, not read as ANSI.
Function ReadImportError
  StrCpy $ImportMessage ""
  System::Call 'kernel32::CreateFileW(w "$INSTDIR\${IMPORT_LOG}", i 0x80000000, i 7, p 0, i 3, i 0, p 0) p.r4'
  ${If} $4 P= -1
    Return
  ${EndIf}
  System::Alloc 65536
  Pop $5
  System::Call 'kernel32::ReadFile(p r4, p r5, i 65536, *i .r6, p 0) i.r7'
  System::Call 'kernel32::CloseHandle(p r4)'
  ${If} $7 <> 0
  ${AndIf} $6 > 0
    ; One line feed in front, so that a first line counts as a line too.
    ; Room for the text, the line feed, the end and one whole string read past it.
    System::Alloc 133128
    Pop $8
    System::Call '*$8(&i2 10)'
    IntPtrOp $9 $8 + 2
    System::Call 'kernel32::MultiByteToWideChar(i 65001, i 0, p r5, i r6, p r9, i 65536) i.r7'
    IntOp $7 $7 * 2
    IntPtrOp $7 $7 + $9
    System::Call '*$7(&i2 0)'
    System::Call 'shlwapi::StrRStrIW(p r8, p 0, w "$\nERROR ") p.r7'
    ${If} $7 P<> 0
      IntPtrOp $7 $7 + 14
      System::Call '*$7(&w${NSIS_MAX_STRLEN} .r9)'
      ; Up to the line's end.
      StrCpy $ImportMessage ""
      StrLen $6 $9
      StrCpy $4 0
      ${DoWhile} $4 < $6
        StrCpy $7 $9 1 $4
        ${If} $7 == "$\r"
        ${OrIf} $7 == "$\n"
          ${Break}
        ${EndIf}
        IntOp $4 $4 + 1
      ${Loop}
      StrCpy $ImportMessage $9 $4
    ${EndIf}
    System::Free $8
  ${EndIf}
  System::Free $5
FunctionEnd

; The folder on the stack without a trailing backslash, unless it is a root ("C:\").
Function TrimTrailingBackslash
  Exch $0
  Push $1
  ${Do}
    StrCpy $1 $0 1 -1
    ${If} $1 != "\"
      ${Break}
    ${EndIf}
    StrLen $1 $0
    ${If} $1 <= 3
      ${Break}
    ${EndIf}
    StrCpy $0 $0 -1
  ${Loop}
  Pop $1
  Exch $0
FunctionEnd

Function .onInit
  StrCpy $ExitCode ${EXIT_FAILED}
  ; Anything that stops setup before its end, an error NSIS raises itself
  ; included, is a failure; the end of the install section says otherwise.
  SetErrorLevel ${EXIT_FAILED}
  Call LauncherRunning
  ${If} $0 == 1
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} is running. Close the launcher and the game, then run setup again."
  ${EndIf}
  ; One setup at a time (Select disc image and the uninstaller included):
  ; two would write the same files. The system closes the mutex when setup ends.
  !insertmacro TakeSetupMutex
  ${If} $0 = 183  ; ERROR_ALREADY_EXISTS
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} Setup is already running. Finish it first."
  ${EndIf}
!ifdef SELECT_DISC_ONLY
  StrCpy $INSTDIR $EXEDIR
!endif
  StrCpy $0 "/DISC="
  ${GetParameters} $2
  Call CommandLineOption
  StrCpy $DiscPath $1
  StrCpy $KeepDisc 0
  ; NSIS takes /D= off $CMDLINE and quietly installs into the default folder
  ; when it cannot use the one given; the process's own command line keeps
  ; it. The folder is taken as the system resolves it: "C:\Games\",
  ; "C:/Games" and "C:\Games\." are all C:\Games.
  System::Call 'kernel32::GetCommandLineW() w.r2'
  StrCpy $0 "/D="
  Call CommandLineOption
  StrCpy $RequestedFolder $1
!ifndef SELECT_DISC_ONLY
  ${If} $RequestedFolder != ""
    System::Call 'kernel32::GetFullPathNameW(w "$RequestedFolder", i ${NSIS_MAX_STRLEN}, w .r0, p 0) i.r1'
    ${If} $1 = 0
    ${OrIf} $1 >= ${NSIS_MAX_STRLEN}
      !insertmacro FailWith ${EXIT_FOLDER} "The folder $RequestedFolder cannot be used."
    ${EndIf}
    Push $0
    Call TrimTrailingBackslash
    Pop $INSTDIR
  ${EndIf}
!endif
FunctionEnd

; ---------------------------------------------------------------- the folder page

!ifndef SELECT_DISC_ONLY
; Refuses a folder the build tools cannot use (the builder's own rule and
; words, asked of the import program), a folder of the system or of the
; account, one without room for the kit, the disc and the build, and a second
; installation beside the one the apps list names. A folder that holds other
; files gets a folder of our own below it: $INSTDIR changes. Returns the
; exit code in $0 and the reason in $1.
Function CheckFolder
  InitPluginsDir
  File "/oname=$PLUGINSDIR\${IMPORT_EXE}" "${PAYLOAD}\${IMPORT_EXE}"
  Push $INSTDIR
  Call TrimTrailingBackslash
  Pop $INSTDIR
  nsExec::ExecToStack '"$PLUGINSDIR\${IMPORT_EXE}" --utf16 --check-folder "$INSTDIR" "${DEEPEST_PATH}"'
  Pop $0
  Pop $1
  ${If} $0 == 5
    ; Holds other files: our own folder below it, which must itself be new, empty or ours.
    StrCpy $INSTDIR "$INSTDIR\${PRODUCT}"
    nsExec::ExecToStack '"$PLUGINSDIR\${IMPORT_EXE}" --utf16 --check-folder "$INSTDIR" "${DEEPEST_PATH}"'
    Pop $0
    Pop $1
  ${EndIf}
  ${If} $0 != 0
    ; The check prints "ERROR <why>" as its last line.
    StrCpy $2 $1 6
    ${If} $2 == "ERROR "
      StrCpy $1 $1 "" 6
    ${EndIf}
    !insertmacro TrimLineEnd $1 $2
    ${If} $1 == ""
      StrCpy $1 "The folder $INSTDIR cannot be used. Choose another folder."
    ${EndIf}
    StrCpy $0 ${EXIT_FOLDER}
    Return
  ${EndIf}
  ; One installation, one entry in the apps list: a second folder would take
  ; the entry over, and uninstalling either would orphan the other.
  ReadRegStr $2 HKCU "${APP_KEY}" "InstallLocation"
  ${If} $2 != ""
  ${AndIf} $2 != $INSTDIR
  ${AndIf} ${FileExists} "$2\${UNINSTALLER}"
    StrCpy $1 "${PRODUCT} is already installed in $2. Setup repairs and upgrades it there; to install it in another folder, uninstall it first."
    StrCpy $0 ${EXIT_FOLDER}
    Return
  ${EndIf}
  ; Room: what the sections install, the disc and the build (AddSize), on
  ; the disk that holds the folder (asked of its nearest existing folder, so
  ; that a disk mounted below a drive's root counts, not the drive).
  SectionGetSize 0 $3  ; the program section, the first
  ; A repair or an upgrade needs room only for what is missing: the files
  ; the last setup listed and still finds, the disc image and a build
  ; already there count as room (a new dump's import checks its own).
  Call InstalledKB
  IntOp $3 $3 - $7
  ${If} ${FileExists} "$INSTDIR\disc\Quellmark.bin"
    IntOp $3 $3 - ${DISC_KB}
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\game\${GAME_EXE}"
    IntOp $3 $3 - ${BUILD_KB}
  ${EndIf}
  ${If} $3 < 0
    StrCpy $3 0
  ${EndIf}
  StrCpy $4 $INSTDIR
  ${DoUntil} ${FileExists} "$4\*.*"
    ${GetParent} $4 $4
    ${If} $4 == ""
      ${Break}
    ${EndIf}
  ${Loop}
  System::Call 'kernel32::GetDiskFreeSpaceExW(w r4, *l .r5, p 0, p 0) i.r6'
  ${If} $6 <> 0
    System::Int64Op $5 / 1024
    Pop $5
    System::Int64Op $5 < $3
    Pop $6
    ${If} $6 = 1
      IntOp $3 $3 / 1024
      IntOp $3 $3 + 1
      StrCpy $1 "There is not enough free space for $INSTDIR: ${PRODUCT} needs $3 MB for its programs, the kit, your disc image and the build. Free some space or choose another folder."
      StrCpy $0 ${EXIT_SPACE}
      Return
    ${EndIf}
  ${EndIf}
  ; An older setup over a newer installation: the wizard asks, a silent run
  ; refuses. VersionOrder sorts a release after its candidates.
  ReadRegStr $2 HKCU "${APP_KEY}" "InstallLocation"
  ${If} $2 == $INSTDIR
    ReadRegStr $3 HKCU "${APP_KEY}" "VersionOrder"
    ${If} $3 != ""
      ${VersionCompare} $3 "${VERSION_ORDER}" $4
      ${If} $4 == 1
        ReadRegStr $3 HKCU "${APP_KEY}" "DisplayVersion"
        StrCpy $1 "A newer version of ${PRODUCT} ($3) is installed in $INSTDIR; this setup is ${VERSION}."
        StrCpy $0 ${EXIT_NEWER_INSTALLED}
        Return
      ${EndIf}
    ${EndIf}
  ${EndIf}
  StrCpy $0 0
FunctionEnd

; $7: the KB that the files in the list of installed files take now.
Function InstalledKB
  StrCpy $7 0
  ClearErrors
  FileOpen $R2 "$INSTDIR\${INSTALLED_LIST}" r
  ${If} ${Errors}
    Return
  ${EndIf}
  System::Alloc 36  ; WIN32_FILE_ATTRIBUTE_DATA
  Pop $R5
  ${Do}
    ClearErrors
    FileReadUTF16LE $R2 $R3
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    !insertmacro TrimLineEnd $R3 $R4
    System::Call 'kernel32::GetFileAttributesExW(w "$INSTDIR\$R3", i 0, p R5) i.R6'
    ${If} $R6 <> 0
      System::Call '*$R5(&i28, i .R4, i .R6)'
      System::Int64Op $R4 * 4194304  ; the high part, in KB
      Pop $R4
      System::Int64Op $R6 & 0xFFFFFFFF
      Pop $R6
      System::Int64Op $R6 / 1024
      Pop $R6
      System::Int64Op $R4 + $R6
      Pop $R4
      System::Int64Op $7 + $R4
      Pop $7
    ${EndIf}
  ${Loop}
  System::Free $R5
  FileClose $R2
FunctionEnd

; Run as administrator, setup installs for the administrator's account: the
; page says so before anything is written.
Function FolderPageShow
  System::Call 'advapi32::OpenProcessToken(p -1, i 8, *p .r1) i.r0'
  ${If} $0 <> 0
    System::Call 'advapi32::GetTokenInformation(p r1, i 18, *i .r2, i 4, *i .r3) i.r0'  ; TokenElevationType
    System::Call 'kernel32::CloseHandle(p r1)'
    ${If} $0 <> 0
    ${AndIf} $2 = 2  ; elevated through UAC
      System::Call 'advapi32::GetUserNameW(w .r4, *i ${NSIS_MAX_STRLEN}) i.r0'
      !insertmacro MUI_HEADER_TEXT "Choose Install Location" "Setup runs as administrator: it installs for the account $4 only."
    ${EndIf}
  ${EndIf}
FunctionEnd

Function FolderPageLeave
  StrCpy $R8 $INSTDIR
  Call CheckFolder
  ${If} $0 == ${EXIT_NEWER_INSTALLED}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$1$\n$\nReplace it with the older version? Your disc image, settings and saves are kept." IDYES older
    Abort
  older:
    StrCpy $0 0
  ${EndIf}
  ${If} $0 != 0
    StrCpy $INSTDIR $R8
    MessageBox MB_OK|MB_ICONEXCLAMATION "$1"
    Abort
  ${EndIf}
  ; NSIS's own rule too (a path it cannot use, a drive that is not there).
  GetInstDirError $0
  ${If} $0 = 1
    StrCpy $INSTDIR $R8
    MessageBox MB_OK|MB_ICONEXCLAMATION "The folder $INSTDIR cannot be used. Choose another folder."
    Abort
  ${EndIf}
  Push $R8
  Call TrimTrailingBackslash
  Pop $R8
  ${If} $INSTDIR != $R8
    ; A folder of our own below the chosen one: shown in the field, to be confirmed with Next.
    FindWindow $2 "#32770" "" $HWNDPARENT
    GetDlgItem $2 $2 1019
    SendMessage $2 ${WM_SETTEXT} 0 "STR:$INSTDIR"
    MessageBox MB_OK|MB_ICONINFORMATION "$R8 already holds other files, so ${PRODUCT} gets a folder of its own in it:$\n$\n$INSTDIR$\n$\nClick Next to install there, or choose another folder."
    Abort
  ${EndIf}
FunctionEnd
!endif

; ---------------------------------------------------------------- the disc page

Function DiscPageCreate
  StrCpy $HasInstalledDisc 0
  ${If} ${FileExists} "$INSTDIR\disc\Quellmark.bin"
  ${AndIf} ${FileExists} "$INSTDIR\disc\Quellmark.cue"
    StrCpy $HasInstalledDisc 1
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Choose your disc image" "${PRODUCT} is built from your own copy of the Quellmark USA disc (KQTR-04170)."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "Select the raw dump of your disc: its .cue sheet (with the .bin track files beside it), or a single .bin image. Setup checks it and copies it into the installation; your own files are not changed."
  Pop $0
  StrCpy $1 40u
  ${If} $HasInstalledDisc == 1
    ${NSD_CreateRadioButton} 0 40u 100% 12u "Keep the disc image already installed (it is checked again)"
    Pop $KeepRadio
    ${NSD_CreateRadioButton} 0 54u 100% 12u "Choose another disc image"
    Pop $ChooseRadio
    ${NSD_OnClick} $KeepRadio DiscChoiceChanged
    ${NSD_OnClick} $ChooseRadio DiscChoiceChanged
    StrCpy $1 70u
  ${EndIf}
  ${NSD_CreateText} 0 $1 78% 13u "$DiscPath"
  Pop $DiscField
  ${NSD_CreateBrowseButton} 80% $1 20% 13u "Browse..."
  Pop $BrowseButton
  ${NSD_OnClick} $BrowseButton BrowseForDisc
  ${If} $HasInstalledDisc == 1
    ; Select disc image is run to choose another; setup's repair keeps the disc.
!ifdef SELECT_DISC_ONLY
    ${NSD_Check} $ChooseRadio
!else
    ${If} $DiscPath == ""
      ${NSD_Check} $KeepRadio
    ${Else}
      ${NSD_Check} $ChooseRadio
    ${EndIf}
!endif
    Call DiscChoiceChanged
  ${EndIf}
  ; Choosing the file is what this page is for.
  ${If} $HasInstalledDisc != 1
  ${OrIf} $DiscPath != ""
    ${NSD_SetFocus} $BrowseButton
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function DiscChoiceChanged
  Pop $0  ; the control that was clicked, when called as a click handler
  ${NSD_GetState} $KeepRadio $0
  ${If} $0 == ${BST_CHECKED}
    EnableWindow $DiscField 0
    EnableWindow $BrowseButton 0
  ${Else}
    EnableWindow $DiscField 1
    EnableWindow $BrowseButton 1
  ${EndIf}
FunctionEnd

Function BrowseForDisc
  Pop $0
  ${NSD_GetText} $DiscField $0
  nsDialogs::SelectFileDialog open "$0" "Disc images (*.cue;*.bin)|*.cue;*.bin|All files (*.*)|*.*"
  Pop $0
  ${If} $0 != ""
    ${NSD_SetText} $DiscField $0
  ${EndIf}
FunctionEnd

Function DiscPageLeave
  ; The launcher may have been started while the wizard was open: its files
  ; cannot be replaced while it runs, so Install waits for it to end.
  Call LauncherRunning
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} is running. Close the launcher and the game, then click Install again."
    Abort
  ${EndIf}
  StrCpy $KeepDisc 0
  ${If} $HasInstalledDisc == 1
    ${NSD_GetState} $KeepRadio $0
    ${If} $0 == ${BST_CHECKED}
      StrCpy $KeepDisc 1
      StrCpy $DiscPath ""
      Return
    ${EndIf}
  ${EndIf}
  ${NSD_GetText} $DiscField $DiscPath
  ${IfNot} ${FileExists} "$DiscPath"
  ${OrIf} ${FileExists} "$DiscPath\*.*"
    MessageBox MB_OK|MB_ICONEXCLAMATION "Choose the .cue or .bin file of your disc dump."
    Abort
  ${EndIf}
FunctionEnd

; A launcher without a disc image would only say so: it is not started.
Function FinishPageShow
  ${If} $ExitCode != ${EXIT_INSTALLED}
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
  ${EndIf}
FunctionEnd

; ---------------------------------------------------------------- the disc work

; Imports $DiscPath, or checks the installed disc again when $KeepDisc is 1.
; Sets $ExitCode (0 or one of the disc codes) and $ImportMessage.
Function ImportDisc
  ; Without its sheet the installed image is imported where it lies: the
  ; import checks it and writes the disc's sheet again.
  ${If} $KeepDisc == 1
  ${AndIfNot} ${FileExists} "$INSTDIR\disc\Quellmark.cue"
    StrCpy $KeepDisc 0
    StrCpy $DiscPath "$INSTDIR\disc\Quellmark.bin"
  ${EndIf}
  ${If} $KeepDisc == 1
    DetailPrint "Checking the installed disc image..."
    nsExec::ExecToLog '"$INSTDIR\${LAUNCHER_EXE}" --verify-only "$INSTDIR\disc\Quellmark.bin"'
    Pop $0
    ${If} $0 == 0
      StrCpy $ExitCode ${EXIT_INSTALLED}
      StrCpy $ImportMessage "Your disc image is ready."
    ${Else}
      StrCpy $ExitCode ${EXIT_WRONG_DISC}
      StrCpy $ImportMessage "The disc image already installed is not the supported Quellmark USA release. Run Select disc image from the Start menu and choose your dump."
    ${EndIf}
    Return
  ${EndIf}
  DetailPrint "Importing $DiscPath"
  ; nsExec reads a program's output as UTF-16 or as the ANSI code page, and
  ; the import's lines name the player's files: it writes them as UTF-16.
  nsExec::ExecToLog '"$INSTDIR\${IMPORT_EXE}" --utf16 "$DiscPath" "$INSTDIR"'
  Pop $0
  ${If} $0 == 0
    StrCpy $ExitCode ${EXIT_INSTALLED}
    StrCpy $ImportMessage "Your disc image is ready."
    Return
  ${EndIf}
  Call ReadImportError
  ${If} $0 == 1
    StrCpy $ExitCode ${EXIT_WRONG_DISC}
  ${ElseIf} $0 == 2
    StrCpy $ExitCode ${EXIT_UNUSABLE_DUMP}
  ${Else}
    StrCpy $ExitCode ${EXIT_FAILED}
  ${EndIf}
  ${If} $ImportMessage == ""
    StrCpy $ImportMessage "The disc image could not be imported (exit $0)."
  ${EndIf}
FunctionEnd

; Imports until it works or the player gives up; silent: once.
Function ImportDiscUntilDone
  ${Do}
    Call ImportDisc
    ${If} $ExitCode == ${EXIT_INSTALLED}
    ${OrIf} ${Silent}
      ${Break}
    ${EndIf}
!ifdef SELECT_DISC_ONLY
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$ImportMessage$\n$\nRetry to choose another disc image, Cancel to keep the disc image as it is." IDRETRY choose
!else
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$ImportMessage$\n$\nRetry to choose another disc image, Cancel to finish without one (Select disc image in the Start menu adds it later)." IDRETRY choose
!endif
    ${Break}
  choose:
    nsDialogs::SelectFileDialog open "$DiscPath" "Disc images (*.cue;*.bin)|*.cue;*.bin|All files (*.*)|*.*"
    Pop $0
    ${If} $0 == ""
      ${Break}
    ${EndIf}
    StrCpy $DiscPath $0
    StrCpy $KeepDisc 0
  ${Loop}
  DetailPrint "$ImportMessage"
  ${If} $ExitCode != ${EXIT_INSTALLED}
!ifdef SELECT_DISC_ONLY
    ; A refused dump leaves the installed disc image as it was, whatever it is.
    StrCpy $ImportMessage "Your disc image was not changed. $ImportMessage"
!else
    StrCpy $ImportMessage "${PRODUCT} is installed, but without a usable disc image: $ImportMessage"
!endif
  ${EndIf}
FunctionEnd

; ---------------------------------------------------------------- the list of installed files

!ifndef SELECT_DISC_ONLY
!include "${PAYLOAD_LIST}"

; Removes the files that the list of installed files names, and the folders
; that this leaves empty. In the installer the disc's lines are kept (written
; to $InstalledList, the new list) and its files stay: an upgrade replaces the
; programs and the kit, not the player's disc. A line that would leave the
; installation folder is skipped.
!macro RemoveListedFilesFunction un
Function ${un}RemoveListedFiles
  ClearErrors
  FileOpen $R2 "$INSTDIR\${INSTALLED_LIST}" r
  ${If} ${Errors}
    Return
  ${EndIf}
  ${Do}
    ClearErrors
    FileReadUTF16LE $R2 $R3
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    !insertmacro TrimLineEnd $R3 $R4
    ${If} $R3 == ""
      ${Continue}
    ${EndIf}
    ; Relative and inside: no drive, no leading backslash, no "..".
    StrCpy $R4 $R3 1
    ${If} $R4 == "\"
    ${OrIf} $R4 == "/"
      ${Continue}
    ${EndIf}
    StrLen $R5 $R3
    StrCpy $R6 0
    ${DoWhile} $R6 < $R5
      StrCpy $R4 $R3 2 $R6
      StrCpy $R7 $R3 1 $R6
      ${If} $R4 == ".."
      ${OrIf} $R7 == ":"
        ${Break}
      ${EndIf}
      IntOp $R6 $R6 + 1
    ${Loop}
    ${If} $R6 < $R5
      ${Continue}
    ${EndIf}
!if "${un}" == ""
    StrCpy $R4 $R3 5
    ${If} $R4 == "disc\"
      FileWriteUTF16LE $InstalledList "$R3$\r$\n"
      ${Continue}
    ${EndIf}
!endif
    !insertmacro DeleteWaiting "$INSTDIR\$R3"
    ; Its folders, deepest first, while they are empty.
    ${Do}
      ${GetParent} $R3 $R3
      ${If} $R3 == ""
        ${Break}
      ${EndIf}
      RMDir "$INSTDIR\$R3"
    ${Loop}
  ${Loop}
  FileClose $R2
FunctionEnd
!macroend
!insertmacro RemoveListedFilesFunction ""
!insertmacro RemoveListedFilesFunction "un."
!endif

; ---------------------------------------------------------------- sections

!ifdef SELECT_DISC_ONLY

Section "Disc image" SecDisc
  SectionIn RO
  ; Without a dump, the installed disc is checked again.
  ${If} $DiscPath == ""
    StrCpy $KeepDisc 1
  ${EndIf}
  Call ImportDiscUntilDone
  ${If} $ExitCode == ${EXIT_INSTALLED}
    StrCpy $InstallHeader "Done"
    StrCpy $InstallSubheader "Your disc image is ready."
  ${Else}
    StrCpy $InstallHeader "Stopped"
    StrCpy $InstallSubheader "The next page says why."
  ${EndIf}
  SetErrorLevel $ExitCode
SectionEnd

!else

Section "${PRODUCT}" SecProgram
  SectionIn RO
  ; The player's disc image and the build, so the folder page shows the whole need.
  !define /math SPACE_KB ${DISC_KB} + ${BUILD_KB}
  AddSize ${SPACE_KB}
  Call LauncherRunning
  ${If} $0 == 1
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} is running. Close the launcher and the game, then run setup again."
  ${EndIf}
  ; The folder page checked this already; silent installs meet it here.
  ${If} ${Silent}
    Call CheckFolder
    ${If} $0 != 0
      DetailPrint "$1"
      SetErrorLevel $0
      Quit
    ${EndIf}
  ${EndIf}
  ${If} $DiscPath == ""
    ${If} ${FileExists} "$INSTDIR\disc\Quellmark.bin"
      StrCpy $KeepDisc 1
    ${ElseIf} ${Silent}
      DetailPrint "No disc image: give the dump with /DISC=<file>."
      SetErrorLevel ${EXIT_FAILED}
      Quit
    ${EndIf}
  ${EndIf}

  ; Written again on every run, so a repair brings back what is missing; an
  ; upgrade replaces the kit whole, so what the last setup installed goes
  ; first (the disc it imported stays, and stays listed).
  CreateDirectory "$INSTDIR"
  FileOpen $InstalledList "$INSTDIR\${INSTALLED_LIST}.new" w
  ${If} $InstalledList == ""
    !insertmacro FailWith ${EXIT_FAILED} "Cannot write in the folder $INSTDIR."
  ${EndIf}
  Call RemoveListedFiles
  ; An installation made before setup listed its files: its disc image and
  ; sheet are the copies that setup placed there.
  ${IfNot} ${FileExists} "$INSTDIR\${INSTALLED_LIST}"
  ${AndIf} ${FileExists} "$INSTDIR\${LAUNCHER_EXE}"
    ${If} ${FileExists} "$INSTDIR\disc\Quellmark.bin"
      FileWriteUTF16LE $InstalledList "disc\Quellmark.bin$\r$\n"
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\disc\Quellmark.cue"
      FileWriteUTF16LE $InstalledList "disc\Quellmark.cue$\r$\n"
    ${EndIf}
  ${EndIf}
  SetOverwrite on
  !insertmacro InstallPayload $InstalledList
  FileClose $InstalledList
  System::Call 'kernel32::MoveFileExW(w "$INSTDIR\${INSTALLED_LIST}.new", w "$INSTDIR\${INSTALLED_LIST}", i 9) i.r0'
  ${If} $0 = 0
    !insertmacro FailWith ${EXIT_FAILED} "Cannot write in the folder $INSTDIR."
  ${EndIf}
  CreateDirectory "$INSTDIR\disc"
  ; The player's key layout starts as the kit's default; a repair keeps theirs.
  ${IfNot} ${FileExists} "$INSTDIR\game\keybinds.ini"
    CopyFiles /SILENT "$INSTDIR\kit\defaults\keybinds.ini" "$INSTDIR\game\keybinds.ini"
  ${EndIf}
  SetOutPath "$INSTDIR"

  ; Modify and repair in the apps list run this setup again, so it keeps a copy.
  ${If} "$EXEPATH" != "$INSTDIR\${SETUP_COPY}"
    CopyFiles /SILENT "$EXEPATH" "$INSTDIR\${SETUP_COPY}.tmp"
    !insertmacro DeleteWaiting "$INSTDIR\${SETUP_COPY}"
    !insertmacro RenameWaiting "$INSTDIR\${SETUP_COPY}.tmp" "$INSTDIR\${SETUP_COPY}"
  ${EndIf}
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateDirectory "${START_MENU}"
  CreateShortCut "${START_MENU}\${PRODUCT}.lnk" "$INSTDIR\${LAUNCHER_EXE}" "" "$INSTDIR\${LAUNCHER_EXE}" 0
  CreateShortCut "${START_MENU}\Select disc image.lnk" "$INSTDIR\${SELECT_DISC_EXE}" "" "$INSTDIR\${LAUNCHER_EXE}" 0

  WriteRegStr HKCU "${APP_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${APP_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${APP_KEY}" "VersionOrder" "${VERSION_ORDER}"
  WriteRegStr HKCU "${APP_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${APP_KEY}" "DisplayIcon" "$INSTDIR\${LAUNCHER_EXE},0"
  WriteRegStr HKCU "${APP_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${APP_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  ; _?= runs the uninstaller where it is, so its caller waits for it and gets
  ; its exit code (without it, the uninstaller starts a copy of itself and
  ; ends at once with 0); it then leaves removing itself to a copy.
  WriteRegStr HKCU "${APP_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  WriteRegStr HKCU "${APP_KEY}" "ModifyPath" '"$INSTDIR\${SETUP_COPY}"'
  WriteRegStr HKCU "${APP_KEY}" "RepairPath" '"$INSTDIR\${SETUP_COPY}"'
  WriteRegDWORD HKCU "${APP_KEY}" "NoModify" 0
  WriteRegDWORD HKCU "${APP_KEY}" "NoRepair" 0

  Call ImportDiscUntilDone
  ; Measured once the disc is in, over setup's own files only (a walk of the
  ; folder would count the player's files and follow links).
  Call InstalledKB
  IntFmt $0 "0x%08X" $7
  WriteRegDWORD HKCU "${APP_KEY}" "EstimatedSize" $0
  ${If} $ExitCode == ${EXIT_INSTALLED}
    StrCpy $InstallHeader "Installation complete"
    StrCpy $InstallSubheader "${PRODUCT} and your disc image are ready."
  ${Else}
    StrCpy $InstallHeader "Installed without a disc image"
    StrCpy $InstallSubheader "Select disc image in the Start menu adds your dump later."
  ${EndIf}
  SetErrorLevel $ExitCode
SectionEnd

Section "Desktop shortcut" SecDesktop
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${LAUNCHER_EXE}" "" "$INSTDIR\${LAUNCHER_EXE}" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "The launcher, the builder, the disc import and the release kit."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "A shortcut to ${PRODUCT} on your desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; ---------------------------------------------------------------- uninstaller

Function un.onInit
  SetErrorLevel ${EXIT_FAILED}
  ; The copy that removes the uninstaller that ran in place, once it has ended.
  ${GetParameters} $0
  ${GetOptions} $0 "/REMOVE-AFTER=" $1
  ${IfNot} ${Errors}
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i $1) p.r2'  ; SYNCHRONIZE
    ${If} $2 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r2, i 60000) i.r3'
      System::Call 'kernel32::CloseHandle(p r2)'
    ${EndIf}
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    SetErrorLevel 0
    Quit
  ${EndIf}
  Call un.LauncherRunning
  ${If} $0 == 1
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} is running. Close the launcher and the game, then uninstall again."
  ${EndIf}
  ; Setup or "Select disc image" open would write into what this removes.
  !insertmacro TakeSetupMutex
  ${If} $0 = 183  ; ERROR_ALREADY_EXISTS
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} Setup or Select disc image is open. Finish it first, then uninstall again."
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; What setup installed, as it listed it; the disc image and its sheet only
  ; when the import placed them (a dump of the player's used where it lay is
  ; not listed). Without the list this is no folder of ours: nothing below
  ; it is removed but setup's own files by name.
  ${If} ${FileExists} "$INSTDIR\${INSTALLED_LIST}"
    Call un.RemoveListedFiles
    ; What the builds made, in a folder that is ours.
    !insertmacro DeleteWaiting "$INSTDIR\game\${GAME_EXE}"
    !insertmacro DeleteWaiting "$INSTDIR\game\${BUILD_STAMP}"
    RMDir /r "$INSTDIR\game\cache"
    RMDir /r "$INSTDIR\work"
  ${EndIf}
  Delete "$INSTDIR\${SETUP_COPY}"
  Delete "$INSTDIR\${SETUP_COPY}.tmp"
  Delete "$INSTDIR\${IMPORT_LOG}"
  ; What an import or a setup that was stopped left.
  Delete "$INSTDIR\disc\Quellmark.bin.tmp"
  Delete "$INSTDIR\disc\Quellmark.cue.tmp"
  Delete "$INSTDIR\${INSTALLED_LIST}.new"
  Delete "$INSTDIR\${INSTALLED_LIST}.tmp"
  ; The settings files stay (the finish page says where); empty folders go.
  RMDir "$INSTDIR\disc"
  RMDir "$INSTDIR\game\mods"
  RMDir "$INSTDIR\game"
  Delete "$INSTDIR\${UNINSTALLER}"
  Delete "$INSTDIR\${INSTALLED_LIST}"
  RMDir "$INSTDIR"
  ; A folder kept for the player's settings stays ours: an empty list marks
  ; it, so that a new installation there uses them again.
  StrCpy $1 0
  FindFirst $0 $2 "$INSTDIR\*.*"
  ${DoWhile} $2 != ""
    ${If} $2 != "."
    ${AndIf} $2 != ".."
    ${AndIf} $2 != "${UNINSTALLER}"
      StrCpy $1 1
    ${EndIf}
    FindNext $0 $2
  ${Loop}
  FindClose $0
  ${If} $1 == 1
    FileOpen $0 "$INSTDIR\${INSTALLED_LIST}" w
    FileClose $0
  ${EndIf}

  ; Run in place (_?=), the uninstaller cannot remove itself: a copy in the
  ; temporary folder does, once this process has ended.
  ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    InitPluginsDir
    CopyFiles /SILENT "$EXEPATH" "$TEMP\QuellmarkVantorel-remove-uninstaller.exe"
    System::Call 'kernel32::GetCurrentProcessId() i.r0'
    Exec '"$TEMP\QuellmarkVantorel-remove-uninstaller.exe" /S /REMOVE-AFTER=$0 _?=$INSTDIR'
  ${EndIf}

  ; The apps-list entry and the shortcuts are this installation's only while
  ; the entry names this folder.
  ReadRegStr $0 HKCU "${APP_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
    Delete "${START_MENU}\${PRODUCT}.lnk"
    Delete "${START_MENU}\Select disc image.lnk"
    RMDir "${START_MENU}"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${APP_KEY}"
  ${EndIf}
  SetErrorLevel 0
SectionEnd

!endif
