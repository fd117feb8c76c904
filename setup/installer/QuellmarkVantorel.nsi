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
!searchparse /file "${SOURCE}/common/locations.cpp" `"Cannot locate user data folder") / L"` SAVES_FOLDER `";`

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
Var DiscChosen      ; the disc page's field and choice, kept across Back and Next
Var DiscChoice      ; "keep", "choose", or empty before the page was left
Var ImportMessage   ; the import's final ERROR text, or what went wrong
Var UsableDisc      ; 1 when the installation has a disc image that checks
Var DiscKept        ; 1 when a refused dump left the installed disc image in place
Var ExitCode
Var RequestedFolder ; the /D= of the command line, as given
Var InstallHeader   ; the install page's header when it ends
Var InstallSubheader
; The arguments and results of the functions below: each function has its
; own, and keeps the registers it uses as they were (Push and Pop).
Var OptionName      ; CommandLineOption: "/NAME=", the text to look in; the value
Var OptionText
Var OptionValue
Var LauncherIsRunning
Var OpenDialogFile  ; OpenDiscDialog: the file to start from; the file chosen or empty
!ifndef SELECT_DISC_ONLY
  Var RepairFolder  ; the folder the apps list names, when setup runs over it
  Var WelcomeText
  Var SavesFolder   ; where the launcher keeps the saves and logs, as the player sees it
  Var MadeFolder    ; the outermost folder setup made for the installation
  Var InstalledList ; the new list of installed files while the section writes it
  Var FileOpPath    ; DeleteWaiting and MoveWaiting: the file (and its new name);
  Var FileOpTarget  ; the system's text for why it failed, or empty
  Var FileOpError
  Var ProbePath     ; FileHeld: the file and the access that failed; 1 when
  Var ProbeAccess   ; another program holds it, and the probe's error code
  Var ProbeHeld
  Var ProbeError
  Var PlaceWaited   ; how long PlaceFile has waited for the file it writes
  Var FolderCode    ; CheckFolder: the exit code and the reason
  Var FolderReason
  Var InstalledKBValue
!endif

; The next step when setup ends without a usable disc image, in the same
; words on every page and message that names it.
!define ADD_DISC_LATER "Select disc image in the Start menu adds it later."

; ---------------------------------------------------------------- pages

!ifndef SELECT_DISC_ONLY
  ; A first installation or a repair, which .onInit tells apart.
  !define MUI_WELCOMEPAGE_TEXT "$WelcomeText"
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
  !define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Your disc image was not changed"
  !define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "The import was cancelled."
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
  !define MUI_UNCONFIRMPAGE_TEXT_TOP "Removes what setup installed here and what the builds made. Kept: your saves and logs in $SavesFolder, your settings and every file setup did not install."
  !insertmacro MUI_UNPAGE_CONFIRM
  !insertmacro MUI_UNPAGE_INSTFILES
  !define MUI_FINISHPAGE_TITLE "${PRODUCT} was removed"
  !define MUI_FINISHPAGE_TEXT "Your saves and logs are kept in $SavesFolder, and your settings (launcher.ini, \
      settings.toml, mods\state.toml and keybinds.ini if you changed it) in $INSTDIR\game. Delete them \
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

; $LauncherIsRunning: 1 while the launcher runs; the game runs only under it.
!macro LauncherRunningTest un
Function ${un}LauncherRunning
  Push $0
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${LAUNCHER_MUTEX}") p.r0'
  ${If} $0 P<> 0
    System::Call 'kernel32::CloseHandle(p r0)'
    StrCpy $LauncherIsRunning 1
  ${Else}
    StrCpy $LauncherIsRunning 0
  ${EndIf}
  Pop $0
FunctionEnd
!macroend
!insertmacro LauncherRunningTest ""
!ifndef SELECT_DISC_ONLY
  !insertmacro LauncherRunningTest "un."
!endif

; The value of a "/NAME=" option ($OptionName) in the command-line text
; $OptionText, in $OptionValue (empty when absent). Scripts quote it either
; way: /DISC="C:\a b\x.cue" or, as a program that quotes whole arguments
; writes it, "/DISC=C:\a b\x.cue". Unquoted, the value ends at the next " /".
!macro CommandLineOptionFunction un
Function ${un}CommandLineOption
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  StrLen $0 $OptionName
  StrLen $1 $OptionText
  StrCpy $OptionValue ""
  StrCpy $2 0
  ; A quote compared in LogicLib's macros loses its quoting, a register does not.
  StrCpy $6 `"`
  ${DoWhile} $2 < $1
    StrCpy $3 $OptionText $0 $2
    ${If} $3 == $OptionName
      StrCpy $5 ""  ; the character that ends the value; empty: " /" or the end
      ${If} $2 > 0
        IntOp $4 $2 - 1
        StrCpy $3 $OptionText 1 $4
        ${If} $3 == $6
          StrCpy $5 $6
        ${EndIf}
      ${EndIf}
      IntOp $2 $2 + $0
      StrCpy $3 $OptionText 1 $2
      ${If} $5 == ""
      ${AndIf} $3 == $6
        StrCpy $5 $6
        IntOp $2 $2 + 1
      ${EndIf}
      StrCpy $4 $2
      ${DoWhile} $4 < $1
        StrCpy $3 $OptionText 1 $4
        ${If} $5 != ""
          ${If} $3 == $5
            ${Break}
          ${EndIf}
        ${Else}
          StrCpy $3 $OptionText 2 $4
          ${If} $3 == " /"
            ${Break}
          ${EndIf}
        ${EndIf}
        IntOp $4 $4 + 1
      ${Loop}
      IntOp $4 $4 - $2
      StrCpy $OptionValue $OptionText $4 $2
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro CommandLineOptionFunction ""
!ifndef SELECT_DISC_ONLY
  !insertmacro CommandLineOptionFunction "un."
!endif

; The text after "ERROR " in the last such line of the import's log, in
; $ImportMessage (empty when there is none). The log is UTF-8 and may name
; the player's files, so it is decoded by the system, not read as ANSI.
Function ReadImportError
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  StrCpy $ImportMessage ""
  System::Call 'kernel32::CreateFileW(w "$INSTDIR\${IMPORT_LOG}", i 0x80000000, i 7, p 0, i 3, i 0, p 0) p.r4'
  ${If} $4 P<> -1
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
  ${EndIf}
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
FunctionEnd

; The Open dialog for the dump, from $OpenDialogFile; the file chosen in
; $OpenDialogFile, or empty when the player cancels. Its first filter lists
; every form the import knows, those it explains as well as those it takes,
; so that a folder holding only an .iso or a .zip does not look empty; a
; name that does not exist is refused there, not offered to be created.
Function OpenDiscDialog
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  ; The filter: name and pattern, each ending with a zero, and one zero more.
  StrCpy $1 "Disc images (.cue .bin .img .iso .chd .pbp .ecm .zip .7z .rar)"
  StrCpy $2 "*.cue;*.bin;*.img;*.iso;*.chd;*.pbp;*.ecm;*.zip;*.7z;*.rar"
  StrCpy $3 "All files (*.*)"
  StrLen $4 $1
  IntOp $4 $4 + 1
  StrLen $5 $2
  IntOp $5 $5 + 1
  StrLen $6 $3
  IntOp $6 $6 + 1
  System::Call '*(&w$4 "$1", &w$5 "$2", &w$6 "$3", &w4 "*.*", &w1 "")p.r0'
  System::Call '*(&w${NSIS_MAX_STRLEN} "$OpenDialogFile")p.r1'
  ; OPENFILENAMEW (x64) with OFN_EXPLORER, OFN_ENABLESIZING,
  ; OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST, OFN_NOCHANGEDIR, OFN_HIDEREADONLY.
  System::Call '*(i 152, i 0, p $HWNDPARENT, p 0, p r0, p 0, i 0, i 1, p r1, i ${NSIS_MAX_STRLEN}, i 0, p 0, i 0, i 0, \
      p 0, p 0, i 0x0088180C, &i2 0, &i2 0, p 0, p 0, p 0, p 0, p 0, i 0, i 0)p.r2'
  System::Call 'comdlg32::GetOpenFileNameW(p r2) i.r3'
  StrCpy $OpenDialogFile ""
  ${If} $3 <> 0
    System::Call '*$1(&w${NSIS_MAX_STRLEN} .r7)'
    StrCpy $OpenDialogFile $7
  ${EndIf}
  System::Free $2
  System::Free $1
  System::Free $0
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

!ifndef SELECT_DISC_ONLY
; A scanner, the search indexer or a sync tool may hold a file for a while,
; not sharing the access we need: a delete, rename or overwrite of that file
; is tried again while it is held, for up to 30 s, as the builder and the
; disc import do. Anything else (permissions, a folder in the file's place,
; a read-only file) stays as it is, so it fails at once with its own cause.
; Whether it is held is asked of the file the error is about: opened with
; the access that failed and every sharing, a sharing violation is a hold.
!macro FileWaitFunctions un
; $ProbeHeld: 1 when another program holds $ProbePath against $ProbeAccess;
; $ProbeError: the open's error code (0 when it opened).
Function ${un}FileHeld
  Push $0
  Push $1
  System::Call 'kernel32::CreateFileW(w "$ProbePath", i $ProbeAccess, i 7, p 0, i 3, i 0, p 0) p.r0 ?e'
  Pop $1
  StrCpy $ProbeHeld 0
  StrCpy $ProbeError 0
  ${If} $0 P= -1
    StrCpy $ProbeError $1
    ${If} $1 = 32  ; ERROR_SHARING_VIOLATION
      StrCpy $ProbeHeld 1
    ${EndIf}
  ${Else}
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; The system's own text for the error code on the stack, in its place.
Function ${un}SystemErrorText
  Exch $0
  Push $1
  Push $2
  System::Call 'kernel32::FormatMessageW(i 0x1200, p 0, i r0, i 0, w .r1, i ${NSIS_MAX_STRLEN}, p 0) i.r2'
  ${If} $2 = 0
    StrCpy $1 "Windows error $0."
  ${EndIf}
  !insertmacro TrimLineEnd $1 $2
  StrCpy $0 $1
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Deletes $FileOpPath (a file already gone is no failure); $FileOpError is
; empty, or says why it stays.
Function ${un}DeleteWaiting
  Push $0
  Push $1
  Push $2
  StrCpy $FileOpError ""
  StrCpy $2 0  ; waited, in ms
  ${Do}
    System::Call 'kernel32::DeleteFileW(w "$FileOpPath") i.r0 ?e'
    Pop $1
    ${If} $0 <> 0
    ${OrIf} $1 = 2  ; ERROR_FILE_NOT_FOUND
    ${OrIf} $1 = 3  ; ERROR_PATH_NOT_FOUND
      ${Break}
    ${EndIf}
    StrCpy $ProbePath $FileOpPath
    StrCpy $ProbeAccess 0x00010000  ; DELETE
    Call ${un}FileHeld
    ${If} $ProbeHeld != 1
    ${OrIf} $2 >= 30000
      Push $1
      Call ${un}SystemErrorText
      Pop $FileOpError
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $2 $2 + 250
  ${Loop}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro FileWaitFunctions ""
!insertmacro FileWaitFunctions "un."

; Moves $FileOpPath to $FileOpTarget, replacing it; $FileOpError is empty,
; or says why it failed. Either file may be the held one.
Function MoveWaiting
  Push $0
  Push $1
  Push $2
  StrCpy $FileOpError ""
  StrCpy $2 0  ; waited, in ms
  ${Do}
    System::Call 'kernel32::MoveFileExW(w "$FileOpPath", w "$FileOpTarget", i 9) i.r0 ?e'  ; REPLACE_EXISTING, WRITE_THROUGH
    Pop $1
    ${If} $0 <> 0
      ${Break}
    ${EndIf}
    StrCpy $ProbePath $FileOpPath
    StrCpy $ProbeAccess 0x00010000  ; DELETE
    Call FileHeld
    ${If} $ProbeHeld != 1
    ${AndIf} ${FileExists} "$FileOpTarget"
      StrCpy $ProbePath $FileOpTarget
      Call FileHeld
    ${EndIf}
    ${If} $ProbeHeld != 1
    ${OrIf} $2 >= 30000
      Push $1
      Call SystemErrorText
      Pop $FileOpError
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $2 $2 + 250
  ${Loop}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Writes one file of the payload into $OUTDIR (the macro make_installer.cmake
; writes uses it for each file). "try" makes a file that cannot be written
; set the error flag instead of asking; PlaceFailed then waits while the
; file is held, and otherwise ends setup with the cause.
!macro PlaceFile source name
  StrCpy $PlaceWaited 0
  ${Do}
    ClearErrors
    SetOverwrite try
    File "${source}"
    SetOverwrite on
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    StrCpy $ProbePath "$OUTDIR\${name}"
    Call PlaceFailed
  ${Loop}
!macroend

; Returns to write $ProbePath again while another program holds it, or
; once a hold it waited for has passed; otherwise ends setup with the cause.
Function PlaceFailed
  Push $0
  StrCpy $ProbeAccess 0x40000000  ; GENERIC_WRITE
  Call FileHeld
  StrCpy $0 0  ; 1: write it again
  ${If} $PlaceWaited < 30000
    ${If} $ProbeHeld == 1
      StrCpy $0 1
    ${ElseIf} $PlaceWaited > 0
    ${AndIf} $ProbeError = 0
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  ${If} $0 == 1
    Sleep 250
    IntOp $PlaceWaited $PlaceWaited + 250
  ${ElseIf} $ProbeError <> 0
    Push $ProbeError
    Call SystemErrorText
    Pop $0
    !insertmacro FailWith ${EXIT_FAILED} "Cannot write $ProbePath: $0"
  ${Else}
    !insertmacro FailWith ${EXIT_FAILED} "Cannot write $ProbePath. Check that the folder is writable and its disk has room."
  ${EndIf}
  Pop $0
FunctionEnd
!endif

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
  ${If} $LauncherIsRunning == 1
!ifdef SELECT_DISC_ONLY
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} is running. Close the launcher and the game, then run Select disc image again."
!else
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} is running. Close the launcher and the game, then run setup again."
!endif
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
  StrCpy $OptionName "/DISC="
  ${GetParameters} $OptionText
  Call CommandLineOption
  StrCpy $DiscPath $OptionValue
  StrCpy $DiscChosen $DiscPath
  StrCpy $KeepDisc 0
  ; NSIS takes /D= off $CMDLINE and quietly installs into the default folder
  ; when it cannot use the one given; the process's own command line keeps
  ; it. The folder is taken as the system resolves it: "C:\Games\",
  ; "C:/Games" and "C:\Games\." are all C:\Games.
  System::Call 'kernel32::GetCommandLineW() w.s'
  Pop $OptionText
  StrCpy $OptionName "/D="
  Call CommandLineOption
  StrCpy $RequestedFolder $OptionValue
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
  ; Over the installation the apps list names, setup repairs or upgrades it
  ; there, and says so before anything else.
  StrCpy $RepairFolder ""
  ReadRegStr $0 HKCU "${APP_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    ${If} $RequestedFolder == ""
    ${OrIf} $INSTDIR == $0
      StrCpy $RepairFolder $0
      StrCpy $INSTDIR $0
    ${EndIf}
  ${EndIf}
  ${If} $RepairFolder == ""
    StrCpy $WelcomeText "Setup installs ${PRODUCT} ${VERSION}: the launcher, the tools that build the game on your PC, and your own disc image of Quellmark USA, which you choose on the way.$\r$\n$\r$\nClose ${PRODUCT} if it is running, then click Next to continue."
  ${Else}
    StrCpy $WelcomeText "${PRODUCT} is installed in $RepairFolder. Setup repairs or upgrades it there to ${VERSION}: the programs and the kit are written again; your disc image, settings and saves are kept.$\r$\n$\r$\nClose ${PRODUCT} if it is running, then click Next to continue."
  ${EndIf}
!endif
FunctionEnd

; ---------------------------------------------------------------- the folder page

!ifndef SELECT_DISC_ONLY
; Refuses a folder the build tools cannot use (the builder's own rule and
; words, asked of the import program), a folder of the system or of the
; account, one without room for the kit, the disc and the build, and a second
; installation beside the one the apps list names. A folder that holds other
; files gets a folder of our own below it: $INSTDIR changes. Sets
; $FolderCode (0 or the exit code) and $FolderReason.
Function CheckFolder
  Push $0
  Push $1
  Push $2
  Push $3
  InitPluginsDir
  File "/oname=$PLUGINSDIR\${IMPORT_EXE}" "${PAYLOAD}\${IMPORT_EXE}"
  Push $INSTDIR
  Call TrimTrailingBackslash
  Pop $INSTDIR
  nsExec::ExecToStack '"$PLUGINSDIR\${IMPORT_EXE}" --utf16 --check-folder "$INSTDIR" "${DEEPEST_PATH}"'
  Pop $FolderCode
  Pop $FolderReason
  ${If} $FolderCode == 5
    ; Holds other files: our own folder below it, which must itself be new, empty or ours.
    StrCpy $INSTDIR "$INSTDIR\${PRODUCT}"
    nsExec::ExecToStack '"$PLUGINSDIR\${IMPORT_EXE}" --utf16 --check-folder "$INSTDIR" "${DEEPEST_PATH}"'
    Pop $FolderCode
    Pop $FolderReason
  ${EndIf}
  ${If} $FolderCode != 0
    ; The check prints "ERROR <why>" as its last line.
    StrCpy $0 $FolderReason 6
    ${If} $0 == "ERROR "
      StrCpy $FolderReason $FolderReason "" 6
    ${EndIf}
    !insertmacro TrimLineEnd $FolderReason $0
    ${If} $FolderReason == ""
      StrCpy $FolderReason "The folder $INSTDIR cannot be used. Choose another folder."
    ${EndIf}
    StrCpy $FolderCode ${EXIT_FOLDER}
    Goto done
  ${EndIf}
  StrCpy $FolderReason ""
  ; One installation, one entry in the apps list: a second folder would take
  ; the entry over, and uninstalling either would orphan the other.
  ReadRegStr $0 HKCU "${APP_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    StrCpy $FolderReason "${PRODUCT} is already installed in $0. Setup repairs and upgrades it there; to install it in another folder, uninstall it first."
    StrCpy $FolderCode ${EXIT_FOLDER}
    Goto done
  ${EndIf}
  ; Room: what the sections install, the disc and the build (AddSize), on
  ; the disk that holds the folder (asked of its nearest existing folder, so
  ; that a disk mounted below a drive's root counts, not the drive).
  SectionGetSize 0 $1  ; the program section, the first
  ; A repair or an upgrade needs room only for what is missing: the files
  ; the last setup listed and still finds, the disc image and a build
  ; already there count as room (a new dump's import checks its own).
  Call InstalledKB
  IntOp $1 $1 - $InstalledKBValue
  ${If} ${FileExists} "$INSTDIR\disc\Quellmark.bin"
    IntOp $1 $1 - ${DISC_KB}
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\game\${GAME_EXE}"
    IntOp $1 $1 - ${BUILD_KB}
  ${EndIf}
  ${If} $1 < 0
    StrCpy $1 0
  ${EndIf}
  StrCpy $0 $INSTDIR
  ${DoUntil} ${FileExists} "$0\*.*"
    ${GetParent} $0 $0
    ${If} $0 == ""
      ${Break}
    ${EndIf}
  ${Loop}
  System::Call 'kernel32::GetDiskFreeSpaceExW(w r0, *l .r2, p 0, p 0) i.r3'
  ${If} $3 <> 0
    System::Int64Op $2 / 1024
    Pop $2
    System::Int64Op $2 < $1
    Pop $3
    ${If} $3 = 1
      IntOp $1 $1 / 1024
      IntOp $1 $1 + 1
      StrCpy $FolderReason "There is not enough free space for $INSTDIR: ${PRODUCT} needs $1 MB for its programs, the kit, your disc image and the build. Free some space or choose another folder."
      StrCpy $FolderCode ${EXIT_SPACE}
      Goto done
    ${EndIf}
  ${EndIf}
  ; An older setup over a newer installation: the wizard asks, a silent run
  ; refuses. VersionOrder sorts a release after its candidates.
  ReadRegStr $0 HKCU "${APP_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    ReadRegStr $1 HKCU "${APP_KEY}" "VersionOrder"
    ${If} $1 != ""
      ${VersionCompare} $1 "${VERSION_ORDER}" $2
      ${If} $2 == 1
        ReadRegStr $1 HKCU "${APP_KEY}" "DisplayVersion"
        StrCpy $FolderReason "A newer version of ${PRODUCT} ($1) is installed in $INSTDIR; this setup is ${VERSION}."
        StrCpy $FolderCode ${EXIT_NEWER_INSTALLED}
        Goto done
      ${EndIf}
    ${EndIf}
  ${EndIf}
  StrCpy $FolderCode 0
done:
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; $InstalledKBValue: the KB that the files in the list of installed files take now.
Function InstalledKB
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $InstalledKBValue 0
  ClearErrors
  FileOpen $0 "$INSTDIR\${INSTALLED_LIST}" r
  ${IfNot} ${Errors}
    System::Alloc 36  ; WIN32_FILE_ATTRIBUTE_DATA
    Pop $1
    ${Do}
      ClearErrors
      FileReadUTF16LE $0 $2
      ${If} ${Errors}
        ${Break}
      ${EndIf}
      !insertmacro TrimLineEnd $2 $3
      System::Call 'kernel32::GetFileAttributesExW(w "$INSTDIR\$2", i 0, p r1) i.r4'
      ${If} $4 <> 0
        System::Call '*$1(&i28, i .r3, i .r4)'
        System::Int64Op $3 * 4194304  ; the high part, in KB
        Pop $3
        System::Int64Op $4 & 0xFFFFFFFF
        Pop $4
        System::Int64Op $4 / 1024
        Pop $4
        System::Int64Op $3 + $4
        Pop $3
        System::Int64Op $InstalledKBValue + $3
        Pop $InstalledKBValue
      ${EndIf}
    ${Loop}
    System::Free $1
    FileClose $0
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; A repair says so, and keeps the folder it repairs. Run as administrator,
; setup installs for the administrator's account: the page says so before
; anything is written.
Function FolderPageShow
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $4 "Choose Install Location"
  ${If} $RepairFolder != ""
    StrCpy $4 "Repair or upgrade"
    !insertmacro MUI_HEADER_TEXT $4 "${PRODUCT} is installed in this folder."
    FindWindow $0 "#32770" "" $HWNDPARENT
    GetDlgItem $1 $0 1006  ; the text above the folder
    SendMessage $1 ${WM_SETTEXT} 0 "STR:${PRODUCT} is installed in $RepairFolder. Setup repairs or upgrades it there; to install it in another folder, uninstall it first. Click Next to continue."
    GetDlgItem $1 $0 1019  ; the folder
    EnableWindow $1 0
    GetDlgItem $1 $0 1001  ; Browse...
    EnableWindow $1 0
  ${EndIf}
  System::Call 'advapi32::OpenProcessToken(p -1, i 8, *p .r1) i.r0'
  ${If} $0 <> 0
    System::Call 'advapi32::GetTokenInformation(p r1, i 18, *i .r2, i 4, *i .r3) i.r0'  ; TokenElevationType
    System::Call 'kernel32::CloseHandle(p r1)'
    ${If} $0 <> 0
    ${AndIf} $2 = 2  ; elevated through UAC
      System::Call 'advapi32::GetUserNameW(w .r3, *i ${NSIS_MAX_STRLEN}) i.r0'
      !insertmacro MUI_HEADER_TEXT $4 "Setup runs as administrator: it installs for the account $3 only."
    ${EndIf}
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function FolderPageLeave
  Push $0
  Push $1
  StrCpy $0 $INSTDIR  ; as the player left it
  Call CheckFolder
  ${If} $FolderCode == ${EXIT_NEWER_INSTALLED}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$FolderReason$\n$\nReplace it with the older version? Your disc image, settings and saves are kept." IDYES older
    Goto stay
  older:
    StrCpy $FolderCode 0
  ${EndIf}
  ${If} $FolderCode != 0
    StrCpy $INSTDIR $0
    MessageBox MB_OK|MB_ICONEXCLAMATION "$FolderReason"
    Goto stay
  ${EndIf}
  ; NSIS's own rule too (a path it cannot use, a drive that is not there).
  GetInstDirError $1
  ${If} $1 = 1
    StrCpy $INSTDIR $0
    MessageBox MB_OK|MB_ICONEXCLAMATION "The folder $INSTDIR cannot be used. Choose another folder."
    Goto stay
  ${EndIf}
  Push $0
  Call TrimTrailingBackslash
  Pop $0
  ${If} $INSTDIR != $0
    ; A folder of our own below the chosen one: shown in the field, to be confirmed with Next.
    FindWindow $1 "#32770" "" $HWNDPARENT
    GetDlgItem $1 $1 1019
    SendMessage $1 ${WM_SETTEXT} 0 "STR:$INSTDIR"
    MessageBox MB_OK|MB_ICONINFORMATION "$0 already holds other files, so ${PRODUCT} gets a folder of its own in it:$\n$\n$INSTDIR$\n$\nClick Next to install there, or choose another folder."
    Goto stay
  ${EndIf}
  Pop $1
  Pop $0
  Return
stay:
  Pop $1
  Pop $0
  Abort
FunctionEnd
!endif

; ---------------------------------------------------------------- the disc page

!ifdef SELECT_DISC_ONLY
  !define INSTALL_BUTTON "Import"
!else
  !define INSTALL_BUTTON "Install"
!endif

Function DiscPageCreate
  Push $0
  Push $1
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
    ${NSD_OnClick} $KeepRadio DiscChoiceClicked
    ${NSD_OnClick} $ChooseRadio DiscChoiceClicked
    StrCpy $1 70u
  ${EndIf}
  ${NSD_CreateText} 0 $1 78% 13u "$DiscChosen"
  Pop $DiscField
  ${NSD_CreateBrowseButton} 80% $1 20% 13u "Browse..."
  Pop $BrowseButton
  ${NSD_OnClick} $BrowseButton BrowseForDisc
  ${If} $HasInstalledDisc == 1
    ; Select disc image is run to choose another; setup's repair keeps the
    ; disc unless a dump was given; the player's own choice, once made, stays.
    ${If} $DiscChoice == "keep"
      ${NSD_Check} $KeepRadio
    ${ElseIf} $DiscChoice == "choose"
      ${NSD_Check} $ChooseRadio
!ifdef SELECT_DISC_ONLY
    ${Else}
      ${NSD_Check} $ChooseRadio
!else
    ${ElseIf} $DiscChosen == ""
      ${NSD_Check} $KeepRadio
    ${Else}
      ${NSD_Check} $ChooseRadio
!endif
    ${EndIf}
    Call UpdateDiscChoice
  ${EndIf}
  ; Choosing the file is what this page is for.
  ${If} $HasInstalledDisc != 1
  ${OrIf} $DiscChoice == "choose"
  ${OrIf} $DiscChosen != ""
    ${NSD_SetFocus} $BrowseButton
  ${EndIf}
  ; Back keeps what the page shows, as Next does.
  GetFunctionAddress $0 DiscPageRemember
  nsDialogs::OnBack $0
  Pop $1
  Pop $0
  nsDialogs::Show
FunctionEnd

; The page's field and choice, for when it is shown again.
Function DiscPageRemember
  Push $0
  ${NSD_GetText} $DiscField $DiscChosen
  ${If} $HasInstalledDisc == 1
    ${NSD_GetState} $KeepRadio $0
    ${If} $0 == ${BST_CHECKED}
      StrCpy $DiscChoice "keep"
    ${Else}
      StrCpy $DiscChoice "choose"
    ${EndIf}
  ${EndIf}
  Pop $0
FunctionEnd

Function DiscChoiceClicked
  Exch $0  ; the control clicked
  Pop $0
  Call UpdateDiscChoice
FunctionEnd

Function UpdateDiscChoice
  Push $0
  ${NSD_GetState} $KeepRadio $0
  ${If} $0 == ${BST_CHECKED}
    EnableWindow $DiscField 0
    EnableWindow $BrowseButton 0
  ${Else}
    EnableWindow $DiscField 1
    EnableWindow $BrowseButton 1
  ${EndIf}
  Pop $0
FunctionEnd

Function BrowseForDisc
  Exch $0  ; the control clicked
  Pop $0
  ${NSD_GetText} $DiscField $OpenDialogFile
  Call OpenDiscDialog
  ${If} $OpenDialogFile != ""
    ${NSD_SetText} $DiscField $OpenDialogFile
  ${EndIf}
FunctionEnd

Function DiscPageLeave
  Call DiscPageRemember
  ; The launcher may have been started while the wizard was open: its files
  ; cannot be replaced while it runs, so Install waits for it to end.
  Call LauncherRunning
  ${If} $LauncherIsRunning == 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} is running. Close the launcher and the game, then click ${INSTALL_BUTTON} again."
    Abort
  ${EndIf}
  StrCpy $KeepDisc 0
  ${If} $DiscChoice == "keep"
    StrCpy $KeepDisc 1
    StrCpy $DiscPath ""
    Return
  ${EndIf}
  StrCpy $DiscPath $DiscChosen
  ${IfNot} ${FileExists} "$DiscPath"
  ${OrIf} ${FileExists} "$DiscPath\*.*"
    MessageBox MB_OK|MB_ICONEXCLAMATION "Choose the .cue or .bin file of your disc dump."
    Abort
  ${EndIf}
FunctionEnd

; A launcher without a usable disc image would only say so: it is not started.
Function FinishPageShow
  ${If} $UsableDisc != 1
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
  ${EndIf}
FunctionEnd

; ---------------------------------------------------------------- the disc work

; Imports $DiscPath, or checks the installed disc again when $KeepDisc is 1.
; Sets $ExitCode (0 or one of the disc codes) and $ImportMessage.
Function ImportDisc
  Push $0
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
      StrCpy $ImportMessage "The disc image already installed is not the supported Quellmark USA release. Choose your own dump: ${ADD_DISC_LATER}"
    ${EndIf}
  ${Else}
    DetailPrint "Importing $DiscPath"
    ; nsExec reads a program's output as UTF-16 or as the ANSI code page, and
    ; the import's lines name the player's files: it writes them as UTF-16.
    nsExec::ExecToLog '"$INSTDIR\${IMPORT_EXE}" --utf16 "$DiscPath" "$INSTDIR"'
    Pop $0
    ${If} $0 == 0
      StrCpy $ExitCode ${EXIT_INSTALLED}
      StrCpy $ImportMessage "Your disc image is ready."
    ${Else}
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
    ${EndIf}
  ${EndIf}
  Pop $0
FunctionEnd

; Imports until it works or the player gives up; silent: once. A refused
; dump leaves the installed disc image as it was (the import refuses before
; it writes): when there is one, it is checked, and with it the installation
; is as a repair that kept it leaves it. Sets $ExitCode, $ImportMessage (the
; finish page's text) and $UsableDisc.
Function ImportDiscUntilDone
  Push $0
  Push $1
  Push $2
  StrCpy $2 0  ; 1: the installation had a disc image before
  ${If} ${FileExists} "$INSTDIR\disc\Quellmark.bin"
  ${AndIf} ${FileExists} "$INSTDIR\disc\Quellmark.cue"
    StrCpy $2 1
  ${EndIf}
  ${Do}
    Call ImportDisc
    ${If} $ExitCode == ${EXIT_INSTALLED}
    ${OrIf} ${Silent}
      ${Break}
    ${EndIf}
    ${If} $2 == 1
      StrCpy $0 "Retry to choose another disc image, Cancel to keep the disc image already installed."
    ${Else}
      StrCpy $0 "Retry to choose another disc image, Cancel to finish without one. ${ADD_DISC_LATER}"
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$ImportMessage$\n$\n$0" IDRETRY choose
    ${Break}
  choose:
    StrCpy $OpenDialogFile $DiscPath
    Call OpenDiscDialog
    ${If} $OpenDialogFile == ""
      ${Break}
    ${EndIf}
    StrCpy $DiscPath $OpenDialogFile
    StrCpy $KeepDisc 0
  ${Loop}
  DetailPrint "$ImportMessage"
  StrCpy $UsableDisc 0
  StrCpy $DiscKept 0
  ${If} $ExitCode == ${EXIT_INSTALLED}
    StrCpy $UsableDisc 1
!ifndef SELECT_DISC_ONLY
    StrCpy $ImportMessage "${PRODUCT} is installed and your disc image is ready."
    ${IfNot} ${FileExists} "$INSTDIR\game\${GAME_EXE}"
      StrCpy $ImportMessage "$ImportMessage The first start builds the game on this PC, once (about a minute)."
    ${EndIf}
!endif
  ${ElseIf} $2 == 1
  ${AndIf} $KeepDisc == 0
    ; Another dump was refused: the installed one stays, checked.
    StrCpy $DiscKept 1
    StrCpy $0 $ImportMessage
    StrCpy $1 $ExitCode
    StrCpy $KeepDisc 1
    Call ImportDisc
    ${If} $ExitCode == ${EXIT_INSTALLED}
      StrCpy $UsableDisc 1
      ; A script asked for that dump: its exit code says it was refused.
      ${If} ${Silent}
        StrCpy $ExitCode $1
      ${EndIf}
!ifdef SELECT_DISC_ONLY
      StrCpy $ExitCode $1
!endif
    ${Else}
      StrCpy $ExitCode $1
    ${EndIf}
    StrCpy $ImportMessage "Your disc image was not changed: $0"
    ${If} $UsableDisc != 1
      StrCpy $ImportMessage "$ImportMessage$\r$\n$\r$\nThe disc image already installed is not the supported Quellmark USA release either. ${ADD_DISC_LATER}"
    ${EndIf}
  ${ElseIf} $KeepDisc == 0
!ifdef SELECT_DISC_ONLY
    StrCpy $ImportMessage "No disc image was added: $ImportMessage$\r$\n$\r$\n${ADD_DISC_LATER}"
!else
    StrCpy $ImportMessage "${PRODUCT} is installed, but without a usable disc image: $ImportMessage$\r$\n$\r$\n${ADD_DISC_LATER}"
!endif
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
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
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  ClearErrors
  FileOpen $R2 "$INSTDIR\${INSTALLED_LIST}" r
  ${If} ${Errors}
    Goto done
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
    StrCpy $FileOpPath "$INSTDIR\$R3"
    Call ${un}DeleteWaiting
    ${If} $FileOpError != ""
      DetailPrint "Cannot remove $FileOpPath: $FileOpError"
    ${EndIf}
    ; Its folders, deepest first, while they are empty.
    ${Do}
      ${GetParent} $R3 $R3
      ${If} $R3 == ""
        ${Break}
      ${EndIf}
      System::Call 'kernel32::RemoveDirectoryW(w "$INSTDIR\$R3")'
    ${Loop}
  ${Loop}
  FileClose $R2
done:
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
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
  ; The bar is full either way: the header says what the work came to.
  ${If} $ExitCode == ${EXIT_INSTALLED}
    StrCpy $InstallHeader "Done"
    StrCpy $InstallSubheader "Your disc image is ready."
  ${ElseIf} $DiscKept == 1
    StrCpy $InstallHeader "Your disc image was not changed"
    StrCpy $InstallSubheader "The next page says why the dump you chose was refused."
  ${Else}
    StrCpy $InstallHeader "No disc image was added"
    StrCpy $InstallSubheader "The next page says why the dump you chose was refused."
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
  ${If} $LauncherIsRunning == 1
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} is running. Close the launcher and the game, then run setup again."
  ${EndIf}
  ; The folder page checked this already; silent installs meet it here.
  ${If} ${Silent}
    Call CheckFolder
    ${If} $FolderCode != 0
      DetailPrint "$FolderReason"
      SetErrorLevel $FolderCode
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

  ; The outermost folder this setup makes for the installation, so that the
  ; uninstaller removes what it made once that is empty (a repair makes none
  ; and keeps what the first setup noted).
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $0 $INSTDIR
    ${Do}
      ${GetParent} $0 $1
      ${If} $1 == ""
      ${OrIf} ${FileExists} "$1\*.*"
        ${Break}
      ${EndIf}
      StrCpy $0 $1
    ${Loop}
    WriteRegStr HKCU "${APP_KEY}" "SetupMadeFolder" $0
  ${EndIf}
  ; Written again on every run, so a repair brings back what is missing; an
  ; upgrade replaces the kit whole, so what the last setup installed goes
  ; first (the disc it imported stays, and stays listed).
  CreateDirectory "$INSTDIR"
  FileOpen $InstalledList "$INSTDIR\${INSTALLED_LIST}.new" w
  ${If} $InstalledList == ""
    !insertmacro FailWith ${EXIT_FAILED} "Cannot write in the folder $INSTDIR."
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\${INSTALLED_LIST}"
    DetailPrint "Removing the programs and the kit the last setup installed (your disc image, settings and saves stay)"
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
  !insertmacro InstallPayload $InstalledList
  FileClose $InstalledList
  StrCpy $FileOpPath "$INSTDIR\${INSTALLED_LIST}.new"
  StrCpy $FileOpTarget "$INSTDIR\${INSTALLED_LIST}"
  Call MoveWaiting
  ${If} $FileOpError != ""
    !insertmacro FailWith ${EXIT_FAILED} "Cannot write $FileOpTarget: $FileOpError"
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
    StrCpy $FileOpPath "$INSTDIR\${SETUP_COPY}.tmp"
    StrCpy $FileOpTarget "$INSTDIR\${SETUP_COPY}"
    Call MoveWaiting
    ${If} $FileOpError != ""
      !insertmacro FailWith ${EXIT_FAILED} "Cannot write $FileOpTarget: $FileOpError"
    ${EndIf}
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
  IntFmt $0 "0x%08X" $InstalledKBValue
  WriteRegDWORD HKCU "${APP_KEY}" "EstimatedSize" $0
  ${If} $UsableDisc != 1
    StrCpy $InstallHeader "Installed without a disc image"
    StrCpy $InstallSubheader "${ADD_DISC_LATER}"
  ${ElseIf} $DiscKept == 1
    StrCpy $InstallHeader "Your disc image was not changed"
    StrCpy $InstallSubheader "${PRODUCT} is installed; the next page says why the dump you chose was refused."
  ${Else}
    StrCpy $InstallHeader "Installation complete"
    StrCpy $InstallSubheader "${PRODUCT} and your disc image are ready."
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
  SetShellVarContext current
  StrCpy $SavesFolder "$LOCALAPPDATA\${SAVES_FOLDER}"
  ; The copy that removes the uninstaller that ran in place, once it has ended.
  System::Call 'kernel32::GetCommandLineW() w.s'
  Pop $OptionText
  StrCpy $OptionName "/REMOVE-AFTER="
  Call un.CommandLineOption
  ${If} $OptionValue != ""
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i $OptionValue) p.r2'  ; SYNCHRONIZE
    ${If} $2 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r2, i 60000) i.r3'
      System::Call 'kernel32::CloseHandle(p r2)'
    ${EndIf}
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    StrCpy $OptionName "/MADE="
    Call un.CommandLineOption
    StrCpy $MadeFolder $OptionValue
    Call un.RemoveMadeFolders
    SetErrorLevel 0
    Quit
  ${EndIf}
  Call un.LauncherRunning
  ${If} $LauncherIsRunning == 1
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} is running. Close the launcher and the game, then uninstall again."
  ${EndIf}
  ; Setup or "Select disc image" open would write into what this removes.
  !insertmacro TakeSetupMutex
  ${If} $0 = 183  ; ERROR_ALREADY_EXISTS
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} Setup or Select disc image is open. Finish it first, then uninstall again."
  ${EndIf}
FunctionEnd

; Once the installation folder is gone, the folders setup made for it
; ($MadeFolder, noted when it installed) go too, each only while empty.
Function un.RemoveMadeFolders
  Push $0
  Push $1
  Push $2
  StrLen $0 $MadeFolder
  StrCpy $1 $INSTDIR $0
  StrCpy $2 $INSTDIR 1 $0
  ${If} $MadeFolder != ""
  ${AndIfNot} ${FileExists} "$INSTDIR\*.*"
  ${AndIf} $1 == $MadeFolder
  ${AndIf} $2 == "\"
    StrCpy $1 $INSTDIR
    ${Do}
      ${GetParent} $1 $1
      StrLen $2 $1
      ${If} $2 < $0
        ${Break}
      ${EndIf}
      System::Call 'kernel32::RemoveDirectoryW(w "$1")'
    ${Loop}
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Stack: a file, another file -> 1 when both hold the same bytes (and are
; under 64 KiB), else 0.
Function un.SameSmallFiles
  Exch $2  ; the other file
  Exch
  Exch $1  ; the file
  Push $0
  Push $3
  Push $4
  Push $5
  Push $6
  StrCpy $0 0
  System::Alloc 65536
  Pop $3
  System::Alloc 65536
  Pop $4
  Push $1
  Push $3
  Call un.ReadSmallFile
  Pop $5
  Push $2
  Push $4
  Call un.ReadSmallFile
  Pop $6
  ${If} $5 >= 0
  ${AndIf} $5 = $6
    System::Call 'ntdll::RtlCompareMemory(p r3, p r4, p r5) p.r6'
    ${If} $6 = $5
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  System::Free $4
  System::Free $3
  StrCpy $1 $0
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $0
  Exch
  Pop $2
  Exch $1
FunctionEnd

; Stack: a file, a buffer of 64 KiB -> the bytes read into it, or -1 when
; the file cannot be read or does not fit.
Function un.ReadSmallFile
  Exch $1  ; the buffer
  Exch
  Exch $0  ; the file
  Push $2
  Push $3
  Push $4
  StrCpy $4 -1
  System::Call 'kernel32::CreateFileW(w r0, i 0x80000000, i 7, p 0, i 3, i 0, p 0) p.r2'
  ${If} $2 P<> -1
    System::Call 'kernel32::ReadFile(p r2, p r1, i 65536, *i .r3, p 0) i.r4'
    ${If} $4 <> 0
    ${AndIf} $3 < 65536
      StrCpy $4 $3
    ${Else}
      StrCpy $4 -1
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r2)'
  ${EndIf}
  StrCpy $0 $4
  Pop $4
  Pop $3
  Pop $2
  Exch
  Pop $1
  Exch $0
FunctionEnd

Section "Uninstall"
  ; The apps-list entry and the shortcuts are this installation's only while
  ; the entry names this folder.
  StrCpy $MadeFolder ""
  StrCpy $4 0
  ReadRegStr $0 HKCU "${APP_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
    StrCpy $4 1
    ReadRegStr $MadeFolder HKCU "${APP_KEY}" "SetupMadeFolder"
  ${EndIf}
  ; What setup installed, as it listed it; the disc image and its sheet only
  ; when the import placed them (a dump of the player's used where it lay is
  ; not listed). Without the list this is no folder of ours: nothing below
  ; it is removed but setup's own files by name.
  ${If} ${FileExists} "$INSTDIR\${INSTALLED_LIST}"
    ; The key layout setup copied from the kit's default, unchanged, is
    ; setup's; one the player changed is theirs and stays.
    Push "$INSTDIR\game\keybinds.ini"
    Push "$INSTDIR\kit\defaults\keybinds.ini"
    Call un.SameSmallFiles
    Pop $0
    ${If} $0 == 1
      StrCpy $FileOpPath "$INSTDIR\game\keybinds.ini"
      Call un.DeleteWaiting
    ${EndIf}
    DetailPrint "Removing the programs, the kit and what the builds made"
    Call un.RemoveListedFiles
    ; What the builds made, in a folder that is ours.
    StrCpy $FileOpPath "$INSTDIR\game\${GAME_EXE}"
    Call un.DeleteWaiting
    ${If} $FileOpError != ""
      DetailPrint "Cannot remove $FileOpPath: $FileOpError"
    ${EndIf}
    StrCpy $FileOpPath "$INSTDIR\game\${BUILD_STAMP}"
    Call un.DeleteWaiting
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
  ; temporary folder does, once this process has ended, and with it the
  ; folders setup made.
  ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    InitPluginsDir
    CopyFiles /SILENT "$EXEPATH" "$TEMP\QuellmarkVantorel-remove-uninstaller.exe"
    System::Call 'kernel32::GetCurrentProcessId() i.r0'
    Exec '"$TEMP\QuellmarkVantorel-remove-uninstaller.exe" /S "/REMOVE-AFTER=$0" "/MADE=$MadeFolder" _?=$INSTDIR'
  ${Else}
    Call un.RemoveMadeFolders
  ${EndIf}

  ${If} $4 == 1
    Delete "${START_MENU}\${PRODUCT}.lnk"
    Delete "${START_MENU}\Select disc image.lnk"
    RMDir "${START_MENU}"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${APP_KEY}"
  ${EndIf}
  SetErrorLevel 0
SectionEnd

!endif
