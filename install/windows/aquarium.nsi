; The Windows installer, aquarium-setup.exe (made by scripts/windows.sh with makensis): installs aquarium.scr
; and its program folder (with the interface's catalogs in locale\) under Program Files, stores the program folder as the saver's "Path" (with the
; settings version that makes the saver follow it), offers to make it the current screen saver, and
; registers an uninstaller that removes the files and every key it wrote.
;
;   makensis -DVERSION=<x.y> -DSAVER=<aquarium.scr> -DCONTENT=<the generator's folder> -DICON=<aquarium.ico>
;            -DCATALOGS=<the build's locale folder> -DOUTFILE=<setup.exe> aquarium.nsi
;
; The content comes from the generator's own folder, never from a program folder that a run has written to.
; A 64-bit installer: Wine runs it without its 32-bit half, and the saver is 64-bit anyway.
Target amd64-unicode
SetCompressor zlib
!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef SAVER | CONTENT | ICON | CATALOGS
  !error "SAVER, CONTENT, ICON and CATALOGS must be defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "aquarium-setup.exe"
!endif

!define SETTINGS_KEY "Software\Orv\Screensavers\Fish"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Aquarium"

Name "Aquarium ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Aquarium"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Aquarium needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Section "Aquarium screen saver (required)" SecSaver
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${SAVER}"
  File "${CONTENT}\config.cfg"
  File "${CONTENT}\def.cfg"
  File /r "${CONTENT}\data"
  File /r "${CONTENT}\examples"
  ; locale\LANG\LC_MESSAGES\aquarium.mo, which the saver reads for the user's language.
  File /r "${CATALOGS}"
  ; The saver follows "Path" only where the settings are of its version ("Wersja" 1).
  WriteRegStr HKCU "${SETTINGS_KEY}" "Path" "$INSTDIR"
  WriteRegDWORD HKCU "${SETTINGS_KEY}" "Wersja" 1
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Aquarium screen saver"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\aquarium.scr"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Make it the current screen saver" SecCurrent
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$INSTDIR\aquarium.scr"
  WriteRegStr HKCU "Control Panel\Desktop" "ScreenSaveActive" "1"
SectionEnd

Section "Uninstall"
  SetRegView 64
  Delete "$INSTDIR\aquarium.scr"
  Delete "$INSTDIR\config.cfg"
  Delete "$INSTDIR\def.cfg"
  Delete "$INSTDIR\mp3.cfg"
  Delete "$INSTDIR\*.tra"
  RMDir /r "$INSTDIR\data"
  RMDir /r "$INSTDIR\examples"
  RMDir /r "$INSTDIR\locale"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The current saver goes only when it is this one.
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  ${If} $0 == "$INSTDIR\aquarium.scr"
    DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  ${EndIf}
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Orv\Screensavers"
  DeleteRegKey /ifempty HKCU "Software\Orv"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
