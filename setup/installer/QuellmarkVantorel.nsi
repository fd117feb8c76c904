; Setup of Quellmark Vantorel: a per-user installer that places the programs
; and the release kit, imports the player's own disc dump, makes the
; shortcuts and the installed-apps entry, and writes an uninstaller that
; keeps the player's saves and settings. The same script makes "Select disc
; image" (QuellmarkSelectDisc.exe) when SELECT_DISC_ONLY is defined: the disc
; page alone, run from the installation it sits in.
;
; The pages are here; the work is not. Every file setup touches goes through
; its engine, QuellmarkDiscImport.exe (setup/main.cpp): the folder checks,
; the free space, placing and listing the payload, the disc import, the
; uninstall. It waits for a file another program holds and words every
; failure; this script shows what it answers. The facts (paths, names, exit
; codes, mutexes, the deepest path) come from the header the build writes
; (setup/installer_facts.h); make_installer.cmake gives the -D values.
;
; Silent use: setup.exe /S [/DISC=<dump>] /D=<folder> (/D last, unquoted).
; Exit codes, silent or not (setup/setup_exit.h): 0 installed; 1 the dump is
; not the supported disc; 2 a form of dump that cannot be imported; 3 the
; folder cannot be used; 4 not enough free space; 5 any other failure; 6 the
; launcher, the game or another setup is running; 7 a newer version is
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

!ifndef VERSION | FILE_VERSION | VERSION_ORDER | SOURCE | OUTFILE | PAYLOAD | FACTS
  !error "VERSION, FILE_VERSION, VERSION_ORDER, SOURCE, OUTFILE, PAYLOAD and FACTS must be defined"
!endif
!include "${FACTS}"

; A signed release: the command signs each program makensis writes, this
; one (the installer, or "Select disc image") and the uninstaller it carries.
!ifdef SIGN_COMMAND
  !finalize '${SIGN_COMMAND}' = 0
  !uninstfinalize '${SIGN_COMMAND}' = 0
!endif

!define PUBLISHER "${PRODUCT}"
!define APP_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QuellmarkVantorel"
!define SELECT_DISC_EXE "QuellmarkSelectDisc.exe"
!define START_MENU "$SMPROGRAMS\${PRODUCT}"
; The next step when setup ends without a usable disc image, in the same
; words on every page and message that names it.
!define ADD_DISC_LATER "Select disc image in the Start menu adds it later."
!ifdef SELECT_DISC_ONLY
  ; Run from the installation, whose engine it uses.
  !define ENGINE "$INSTDIR\${ENGINE_EXE}"
  !define WHO "Select disc image"
  !define INSTALL_BUTTON "Import"
!else
  ; Carried and run from the plug-ins folder: the installation's copy is
  ; one of the files it replaces.
  !define ENGINE "$PLUGINSDIR\${ENGINE_EXE}"
  !define WHO "Setup"
  !define INSTALL_BUTTON "Install"
!endif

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

Var EngineCode      ; the engine's exit code and what it answered (the Engine macro)
Var EngineAnswer
Var RunTries
Var ExitCode
Var DiscPath        ; the dump to import; empty: keep the installed disc
Var KeepDisc        ; 1 when the installed disc is kept (and checked again)
Var HasInstalledDisc
Var DiscField
Var KeepRadio
Var ChooseRadio
Var BrowseButton
Var DiscChosen      ; the disc page's field and choice, kept across Back and Next
Var DiscChoice      ; "keep", "choose", or empty before the page was left
Var ImportMessage   ; why the import refused the dump, then the finish page's text
Var UsableDisc      ; 1 when the installation has a disc image that checks
Var DiscKept        ; 1 when a refused dump left the installed disc image in place
Var InstallHeader   ; the install page's header when it ends
Var InstallSubheader
Var OpenDialogFile  ; OpenDiscDialog: the file to start from; the file chosen or empty
Var SetupMutex
Var QuoteScratch
!ifndef SELECT_DISC_ONLY
  Var OptionValue   ; the folder /D= names; the uninstaller's own options
  Var RepairFolder  ; the folder the apps list names, when setup runs over it
  Var RepairRefused ; 1 when the engine refuses that folder: the page shows the road out
  Var WelcomeText
  Var SavesFolder   ; where the launcher keeps the saves and logs, as the player sees it
  Var FolderCode    ; CheckFolder: the exit code and the reason
  Var FolderReason
!endif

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

; Runs a program of ours with nsExec's Exec, ExecToLog or ExecToStack:
; $EngineCode is its exit code, and with ExecToStack $EngineAnswer is what it
; said. nsExec answers "error" when it could not start the program, which
; happens now and then on a busy PC; nothing ran then, so it starts it again.
!macro RunProgram mode command
  StrCpy $RunTries 0
  ${Do}
    nsExec::${mode} '${command}'
    Pop $EngineCode
    !if "${mode}" == "ExecToStack"
      Pop $EngineAnswer
    !endif
    IntOp $RunTries $RunTries + 1
    ${If} $EngineCode != "error"
    ${OrIf} $RunTries >= 3
      ${Break}
    ${EndIf}
    Sleep 250
  ${Loop}
!macroend

; Runs the engine: $EngineCode is its exit code, $EngineAnswer what it said.
!macro Engine arguments
  !insertmacro RunProgram ExecToStack '"${ENGINE}" --utf16 ${arguments}'
  ${If} $EngineCode == "error"
  ${OrIf} $EngineCode == "timeout"
    StrCpy $EngineAnswer "${WHO} could not run ${ENGINE}."
    StrCpy $EngineCode ${EXIT_FAILED}
  ${EndIf}
!macroend

; A folder as one quoted argument: a trailing backslash would escape the
; closing quote, so it is doubled, which the C runtime reads as one.
!macro QuotableFolder var
  StrCpy $QuoteScratch ${var} 1 -1
  ${If} $QuoteScratch == "\"
    StrCpy ${var} "${var}\"
  ${EndIf}
!macroend

; The engine's program, carried inside setup and the uninstaller.
!macro UnpackEngine
  InitPluginsDir
  File "/oname=$PLUGINSDIR\${ENGINE_EXE}" "${PAYLOAD}\${ENGINE_EXE}"
!macroend

; Creates the mutex of setup's programs, kept until the process ends (or
; the road out of a refused repair lets the uninstaller run); $0 is the
; error code: 183 when another one holds it.
!macro TakeSetupMutex
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "${SETUP_MUTEX}") p.s ?e'
  Pop $0
  Pop $SetupMutex
!macroend

; $EngineCode is ${EXIT_RUNNING} while the launcher runs; the game runs only under it.
!define LauncherRunning `!insertmacro Engine "--launcher-running"`

; The value of a "/NAME=" option of this process's command line, as the
; engine reads it from the environment it inherits (setup/command_line_option.h).
!macro CommandLineOption name var
  System::Call 'kernel32::GetCommandLineW() p.s'
  Pop $QuoteScratch
  System::Call 'kernel32::SetEnvironmentVariableW(w "${SETUP_COMMAND_LINE_VARIABLE}", p $QuoteScratch)'
  !insertmacro Engine '--option ${name}'
  StrCpy ${var} $EngineAnswer
!macroend

; The Open dialog for the dump, from $OpenDialogFile; the file chosen in
; $OpenDialogFile, or empty when the player cancels. Without a file to
; start from it opens where the player's files are: the folder of the last
; dump chosen, else Documents. Its first filter lists every form the import
; knows; a name that does not exist is refused there.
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
  StrCpy $1 "${DISC_FILTER_NAME}"
  StrCpy $2 "${DISC_FILTER_PATTERNS}"
  StrCpy $3 "All files (*.*)"
  StrLen $4 $1
  IntOp $4 $4 + 1
  StrLen $5 $2
  IntOp $5 $5 + 1
  StrLen $6 $3
  IntOp $6 $6 + 1
  System::Call '*(&w$4 "$1", &w$5 "$2", &w$6 "$3", &w4 "*.*", &w1 "")p.r0'
  System::Call '*(&w${NSIS_MAX_STRLEN} "$OpenDialogFile")p.r1'
  ReadRegStr $7 HKCU "${APP_KEY}" "LastDumpFolder"
  ${If} $7 == ""
    StrCpy $7 $DOCUMENTS
  ${EndIf}
  System::Call '*(&w${NSIS_MAX_STRLEN} "$7")p.r6'
  ; OPENFILENAMEW (x64) with OFN_EXPLORER, OFN_ENABLESIZING,
  ; OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST, OFN_NOCHANGEDIR, OFN_HIDEREADONLY.
  System::Call '*(i 152, i 0, p $HWNDPARENT, p 0, p r0, p 0, i 0, i 1, p r1, i ${NSIS_MAX_STRLEN}, i 0, p 0, i 0, i 0, \
      p r6, p 0, i 0x0088180C, &i2 0, &i2 0, p 0, p 0, p 0, p 0, p 0, i 0, i 0)p.r2'
  System::Call 'comdlg32::GetOpenFileNameW(p r2) i.r3'
  StrCpy $OpenDialogFile ""
  ${If} $3 <> 0
    System::Call '*$1(&w${NSIS_MAX_STRLEN} .r7)'
    StrCpy $OpenDialogFile $7
  ${EndIf}
  System::Free $6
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

Function .onInit
  StrCpy $ExitCode ${EXIT_FAILED}
  ; Anything that stops setup before its end, an error NSIS raises itself
  ; included, is a failure; the end of the install section says otherwise.
  SetErrorLevel ${EXIT_FAILED}
!ifdef SELECT_DISC_ONLY
  StrCpy $INSTDIR $EXEDIR
!else
  !insertmacro UnpackEngine
!endif
  ${LauncherRunning}
  ${If} $EngineCode = ${EXIT_RUNNING}
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} is running. Close the launcher and the game, then run ${WHO} again."
  ${EndIf}
  ; One setup at a time (Select disc image and the uninstaller included):
  ; two would write the same files. The system closes the mutex when setup ends.
  !insertmacro TakeSetupMutex
  ${If} $0 = 183  ; ERROR_ALREADY_EXISTS
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} Setup is already running. Finish it first."
  ${EndIf}
  !insertmacro CommandLineOption "/DISC=" $DiscPath
  StrCpy $DiscChosen $DiscPath
  StrCpy $KeepDisc 0
!ifndef SELECT_DISC_ONLY
  ; The engine resolves the folder as the system does: "C:\Games\",
  ; "C:/Games" and "C:\Games\." are all C:\Games.
  !insertmacro CommandLineOption "/D=" $OptionValue
  ${If} $OptionValue != ""
    !insertmacro QuotableFolder $OptionValue
    !insertmacro Engine '--resolve "$OptionValue"'
    StrCpy $INSTDIR $EngineAnswer
  ${EndIf}
  ; Over the installation the apps list names, setup repairs or upgrades it
  ; there, and says so before anything else.
  StrCpy $RepairFolder ""
  ReadRegStr $0 HKCU "${APP_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    ${If} $OptionValue == ""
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
; Sets the folder page's control id: its text (unless empty) and whether it
; can be used. Scratch: $0.
!macro FolderPageControl id text enabled
  FindWindow $0 "#32770" "" $HWNDPARENT
  GetDlgItem $0 $0 ${id}
  !if `${text}` != ``
    SendMessage $0 ${WM_SETTEXT} 0 `STR:${text}`
  !endif
  EnableWindow $0 ${enabled}
!macroend

; Asks the engine whether setup may install into $INSTDIR (the folder, its
; depth, a folder of our own below one that holds other files, one
; installation only, the room for the kit, the disc and the build); $INSTDIR
; becomes the folder it answers. Sets $FolderCode (0 or the exit code) and
; $FolderReason. An older setup over a newer installation: the wizard asks,
; a silent run refuses.
Function CheckFolder
  Push $0
  Push $1
  SectionGetSize 0 $0  ; the program section, the first
  !define /math SPACE_KB ${DISC_KB} + ${BUILD_KB}
  IntOp $0 $0 - ${SPACE_KB}  ; what the payload takes; the engine adds the disc and the build
  ReadRegStr $1 HKCU "${APP_KEY}" "InstallLocation"
  !insertmacro QuotableFolder $INSTDIR
  !insertmacro Engine '--choose-folder "$INSTDIR" "${DEEPEST_PATH}" "$1" $0 ${BUILD_KB}'
  StrCpy $FolderCode $EngineCode
  StrCpy $FolderReason $EngineAnswer
  ${If} $FolderCode = 0
    StrCpy $INSTDIR $EngineAnswer
    StrCpy $FolderReason ""
    ${If} $1 == $INSTDIR
      ReadRegStr $0 HKCU "${APP_KEY}" "VersionOrder"
      ${If} $0 != ""
        ${VersionCompare} $0 "${VERSION_ORDER}" $0
        ${If} $0 == 1
          ReadRegStr $0 HKCU "${APP_KEY}" "DisplayVersion"
          StrCpy $FolderReason "A newer version of ${PRODUCT} ($0) is installed in $INSTDIR; this setup is ${VERSION}."
          StrCpy $FolderCode ${EXIT_NEWER_INSTALLED}
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; A repair says so, and keeps the folder it repairs; a repair the engine
; refuses there says the road out. An administrator's elevation to another
; account than the one signed in installs for that account: said when so.
Function FolderPageShow
  Push $0
  Push $4
  StrCpy $4 "Choose Install Location"
  ${If} $RepairFolder != ""
    StrCpy $4 "Repair or upgrade"
    Call CheckFolder
    StrCpy $RepairRefused 0
    ${If} $FolderCode = ${EXIT_FOLDER}
      StrCpy $RepairRefused 1
      !insertmacro MUI_HEADER_TEXT "Setup cannot repair this folder" "Uninstall, then install into a shorter folder."
      !insertmacro FolderPageControl 1006 "${PRODUCT} is installed in $RepairFolder, and setup can no longer repair it there. Click Next to see why and to uninstall it (your saves and settings are kept); then choose a folder such as C:\Games\${PRODUCT} here." 1
    ${Else}
      !insertmacro MUI_HEADER_TEXT $4 "${PRODUCT} is installed in this folder."
      !insertmacro FolderPageControl 1006 "${PRODUCT} is installed in $RepairFolder. Setup repairs or upgrades it there; to install it in another folder, uninstall it first. Click Next to continue." 1
    ${EndIf}
    !insertmacro FolderPageControl 1019 "" 0  ; the folder
    !insertmacro FolderPageControl 1001 "" 0  ; Browse...
  ${EndIf}
  !insertmacro Engine "--other-account"
  ${If} $EngineAnswer != ""
    !insertmacro MUI_HEADER_TEXT $4 $EngineAnswer
  ${EndIf}
  Pop $4
  Pop $0
FunctionEnd

; The road out of a repair refused in its own folder: the reason, then the
; uninstaller's own pages; once it has gone, this page chooses a new folder.
Function LeaveRefusedRepair
  Push $0
  MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "$FolderReason$\n$\nClick OK to uninstall it now." IDOK uninstall
  Pop $0
  Abort
uninstall:
  ; The uninstaller refuses while setup holds the mutex.
  System::Call 'kernel32::CloseHandle(p $SetupMutex)'
  ExecWait '"$RepairFolder\${UNINSTALLER}" _?=$RepairFolder'
  !insertmacro TakeSetupMutex
  ReadRegStr $0 HKCU "${APP_KEY}" "InstallLocation"
  ${If} $0 == ""
    StrCpy $RepairFolder ""
    StrCpy $RepairRefused 0
    StrCpy $INSTDIR "C:\Games\${PRODUCT}"
    !insertmacro FolderPageControl 1019 "$INSTDIR" 1  ; the folder
    !insertmacro FolderPageControl 1001 "" 1  ; Browse...
    !insertmacro FolderPageControl 1006 "${PRODUCT} was uninstalled; your saves and settings are kept. Choose a shorter folder to install it into, then click Next." 1
    !insertmacro MUI_HEADER_TEXT "Choose Install Location" "Choose the folder in which to install ${PRODUCT}."
  ${EndIf}
  Pop $0
  Abort
FunctionEnd

Function FolderPageLeave
  ${If} $RepairRefused == 1
    Call LeaveRefusedRepair  ; stays on the page
  ${EndIf}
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
  !insertmacro QuotableFolder $0
  !insertmacro Engine '--resolve "$0"'
  ${If} $INSTDIR != $EngineAnswer
    ; A folder of our own below the chosen one: shown in the field, to be confirmed with Next.
    Push $0
    !insertmacro FolderPageControl 1019 "$INSTDIR" 1
    Pop $0
    MessageBox MB_OK|MB_ICONINFORMATION "$EngineAnswer already holds other files, so ${PRODUCT} gets a folder of its own in it:$\n$\n$INSTDIR$\n$\nClick Next to install there, or choose another folder."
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

; var: 1 when the installation has a disc image and its sheet, else 0.
!macro InstalledDisc var
  StrCpy ${var} 0
  ${If} ${FileExists} "$INSTDIR\${DISC_IMAGE}"
  ${AndIf} ${FileExists} "$INSTDIR\${DISC_SHEET}"
    StrCpy ${var} 1
  ${EndIf}
!macroend

Function DiscPageCreate
  Push $0
  Push $1
  !insertmacro InstalledDisc $HasInstalledDisc
  !insertmacro MUI_HEADER_TEXT "Choose your disc image" "${PRODUCT} is built from your own copy of the Quellmark USA disc (KQTR-04170)."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "Select the raw dump of your disc: its .cue sheet (with the .bin track files beside it), or a single .bin image. ${WHO} checks it and copies it into the installation; your own files are not changed."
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
  ${LauncherRunning}
  ${If} $EngineCode = ${EXIT_RUNNING}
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
; Sets $ExitCode (0 or one of the disc codes) and $ImportMessage. The
; details list shows the engine's lines for the player; the refusal is
; shown once, where the import ends.
Function ImportDisc
  Push $0
  ; Without its sheet the installed image is imported where it lies: the
  ; import checks it and writes the disc's sheet again.
  ${If} $KeepDisc == 1
  ${AndIfNot} ${FileExists} "$INSTDIR\${DISC_SHEET}"
    StrCpy $KeepDisc 0
    StrCpy $DiscPath "$INSTDIR\${DISC_IMAGE}"
  ${EndIf}
  ${If} $KeepDisc == 1
    DetailPrint "Checking the installed disc image"
    !insertmacro RunProgram Exec '"$INSTDIR\${LAUNCHER_EXE}" --verify-only "$INSTDIR\${DISC_IMAGE}"'
    ${If} $EngineCode == 0
      StrCpy $ExitCode ${EXIT_INSTALLED}
      DetailPrint "Your disc image is ready"
    ${Else}
      StrCpy $ExitCode ${EXIT_WRONG_DISC}
      StrCpy $ImportMessage "The disc image already installed is not the supported Quellmark USA release. Choose your own dump: ${ADD_DISC_LATER}"
    ${EndIf}
  ${Else}
    ; Where the Open dialog starts next time.
    ${GetParent} $DiscPath $0
    WriteRegStr HKCU "${APP_KEY}" "LastDumpFolder" $0
    DetailPrint "Importing $DiscPath"
    !insertmacro RunProgram ExecToLog '"${ENGINE}" --utf16 --details "$DiscPath" "$INSTDIR"'
    StrCpy $0 $EngineCode
    ${If} $0 == 0
      StrCpy $ExitCode ${EXIT_INSTALLED}
    ${Else}
      ${If} $0 == ${IMPORT_NOT_THE_DISC}
        StrCpy $ExitCode ${EXIT_WRONG_DISC}
      ${ElseIf} $0 == ${IMPORT_FORM_NOT_IMPORTABLE}
        StrCpy $ExitCode ${EXIT_UNUSABLE_DUMP}
      ${Else}
        StrCpy $ExitCode ${EXIT_FAILED}
      ${EndIf}
      !insertmacro Engine '--import-message "$INSTDIR"'
      StrCpy $ImportMessage $EngineAnswer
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
; is as a repair that kept it leaves it. Cancel in the Open dialog after
; Retry asks again rather than giving up for the player. Sets $ExitCode,
; $ImportMessage (the finish page's text) and $UsableDisc.
Function ImportDiscUntilDone
  Push $0
  Push $1
  Push $2
  !insertmacro InstalledDisc $2  ; the installation had a disc image before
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
  ask:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$ImportMessage$\n$\n$0" IDRETRY choose
    ${Break}
  choose:
    StrCpy $OpenDialogFile $DiscPath
    Call OpenDiscDialog
    ${If} $OpenDialogFile == ""
      Goto ask
    ${EndIf}
    StrCpy $DiscPath $OpenDialogFile
    StrCpy $KeepDisc 0
  ${Loop}
  StrCpy $UsableDisc 0
  StrCpy $DiscKept 0
  ${If} $ExitCode == ${EXIT_INSTALLED}
    StrCpy $UsableDisc 1
    StrCpy $ImportMessage "Your disc image is ready."
!ifndef SELECT_DISC_ONLY
    StrCpy $ImportMessage "${PRODUCT} is installed and your disc image is ready."
    ${IfNot} ${FileExists} "$INSTDIR\${GAME_EXE}"
      StrCpy $ImportMessage "$ImportMessage The first start builds the game on this PC, once (about a minute)."
    ${EndIf}
!endif
  ${ElseIf} $2 == 1
  ${AndIf} $KeepDisc == 0
    ; Another dump was refused: the installed one stays, checked.
    DetailPrint "$ImportMessage"
    StrCpy $DiscKept 1
    StrCpy $0 $ImportMessage
    StrCpy $1 $ExitCode
    StrCpy $KeepDisc 1
    Call ImportDisc
    ${If} $ExitCode == ${EXIT_INSTALLED}
      StrCpy $UsableDisc 1
      ; A script or the player asked for that dump: the exit code says it was
      ; refused; the wizard's repair ends well.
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
!ifndef SELECT_DISC_ONLY
    ${If} $UsableDisc == 1
      ; The repair comes first: done, and the game still built.
      StrCpy $ImportMessage "${PRODUCT} is repaired, and your disc image was not changed."
      ${If} ${FileExists} "$INSTDIR\${GAME_EXE}"
        StrCpy $ImportMessage "${PRODUCT} is repaired, and your disc image and the game you built stay as they were: ready to play."
      ${EndIf}
      StrCpy $ImportMessage "$ImportMessage$\r$\n$\r$\nThe dump you chose was not taken: $0"
    ${EndIf}
!endif
    ${If} $UsableDisc != 1
      StrCpy $ImportMessage "$ImportMessage$\r$\n$\r$\nThe disc image already installed is not the supported Quellmark USA release either. ${ADD_DISC_LATER}"
    ${EndIf}
  ${Else}
    DetailPrint "$ImportMessage"
    ${If} $KeepDisc == 0
!ifdef SELECT_DISC_ONLY
      StrCpy $ImportMessage "No disc image was added: $ImportMessage$\r$\n$\r$\n${ADD_DISC_LATER}"
!else
      StrCpy $ImportMessage "${PRODUCT} is installed, but without a usable disc image: $ImportMessage$\r$\n$\r$\n${ADD_DISC_LATER}"
!endif
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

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
  AddSize ${SPACE_KB}
  ${LauncherRunning}
  ${If} $EngineCode = ${EXIT_RUNNING}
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
    ${If} ${FileExists} "$INSTDIR\${DISC_IMAGE}"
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
  !insertmacro Engine '--prepare "$INSTDIR"'
  ${If} $EngineCode != 0
    !insertmacro FailWith ${EXIT_FAILED} "$EngineAnswer"
  ${EndIf}
  ${If} $EngineAnswer != ""
    WriteRegStr HKCU "${APP_KEY}" "SetupMadeFolder" $EngineAnswer
  ${EndIf}
  ; Unpacked into the plug-ins folder, then placed by the engine: written
  ; again on every run, so a repair brings back what is missing, and what
  ; the last setup installed that this one lacks goes (the disc it imported
  ; stays, and stays listed).
  DetailPrint "Placing the programs and the kit (your disc image, settings and saves stay)"
  SetDetailsPrint none
  SetOutPath "$PLUGINSDIR\payload"
  File /r "${PAYLOAD}\*.*"
  File "/oname=${PAYLOAD_LIST_NAME}" "${PAYLOAD_LIST}"
  SetOutPath "$INSTDIR"
  SetDetailsPrint both
  !insertmacro Engine '--place "$PLUGINSDIR\payload" "$INSTDIR" "$EXEPATH"'
  ${If} $EngineCode != 0
    !insertmacro FailWith ${EXIT_FAILED} "$EngineAnswer"
  ${EndIf}
  ${If} $EngineAnswer != ""
    DetailPrint "$EngineAnswer"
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
  !insertmacro Engine '--installed-kb "$INSTDIR"'
  IntFmt $0 "0x%08X" $EngineAnswer
  WriteRegDWORD HKCU "${APP_KEY}" "EstimatedSize" $0
  ${If} $UsableDisc != 1
    StrCpy $InstallHeader "Installed without a disc image"
    StrCpy $InstallSubheader "${ADD_DISC_LATER}"
  ${ElseIf} $DiscKept == 1
    StrCpy $InstallHeader "Your disc image was not changed"
    StrCpy $InstallSubheader "${PRODUCT} is repaired; the next page says why the dump you chose was refused."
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
  StrCpy $SavesFolder "$LOCALAPPDATA\${USER_DATA_FOLDER}"
  !insertmacro UnpackEngine
  ; The copy that removes the uninstaller that ran in place, once it has
  ; ended, and with it the folders setup made.
  !insertmacro CommandLineOption "/REMOVE-AFTER=" $OptionValue
  ${If} $OptionValue != ""
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i $OptionValue) p.r2'  ; SYNCHRONIZE
    ${If} $2 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r2, i 60000) i.r3'
      System::Call 'kernel32::CloseHandle(p r2)'
    ${EndIf}
    Delete "$INSTDIR\${UNINSTALLER}"
    !insertmacro CommandLineOption "/MADE=" $OptionValue
    !insertmacro Engine '--remove-made "$INSTDIR" "$OptionValue"'
    SetErrorLevel 0
    Quit
  ${EndIf}
  ${LauncherRunning}
  ${If} $EngineCode = ${EXIT_RUNNING}
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} is running. Close the launcher and the game, then uninstall again."
  ${EndIf}
  ; Setup or "Select disc image" open would write into what this removes.
  !insertmacro TakeSetupMutex
  ${If} $0 = 183  ; ERROR_ALREADY_EXISTS
    !insertmacro FailWith ${EXIT_RUNNING} "${PRODUCT} Setup or Select disc image is open. Finish it first, then uninstall again."
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; The apps-list entry and the shortcuts are this installation's only while
  ; the entry names this folder.
  StrCpy $1 ""
  StrCpy $2 0
  ReadRegStr $0 HKCU "${APP_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
    StrCpy $2 1
    ReadRegStr $1 HKCU "${APP_KEY}" "SetupMadeFolder"
  ${EndIf}
  DetailPrint "Removing the programs, the kit and what the builds made"
  !insertmacro RunProgram ExecToLog '"${ENGINE}" --utf16 --uninstall "$INSTDIR"'
  ; Run in place (_?=), the uninstaller cannot remove itself: a copy in the
  ; temporary folder does, once this process has ended, and with it the
  ; folders setup made.
  Delete "$INSTDIR\${UNINSTALLER}"
  ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    CopyFiles /SILENT "$EXEPATH" "$TEMP\QuellmarkVantorel-remove-uninstaller.exe"
    System::Call 'kernel32::GetCurrentProcessId() i.r0'
    Exec '"$TEMP\QuellmarkVantorel-remove-uninstaller.exe" /S "/REMOVE-AFTER=$0" "/MADE=$1" _?=$INSTDIR'
  ${Else}
    !insertmacro Engine '--remove-made "$INSTDIR" "$1"'
  ${EndIf}
  ${If} $2 == 1
    Delete "${START_MENU}\${PRODUCT}.lnk"
    Delete "${START_MENU}\Select disc image.lnk"
    RMDir "${START_MENU}"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${APP_KEY}"
  ${EndIf}
  SetErrorLevel 0
SectionEnd

!endif
