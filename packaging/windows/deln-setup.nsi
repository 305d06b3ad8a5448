; The Windows installer: the folder packaging/windows/deploy makes, into Program Files, with a
; Start-menu entry, deln-cli on the PATH when chosen, the licences and an uninstaller.
;   makensis -DVERSION=1.0.0 -DSOURCE=DIR -DLICENCES=DIR -DOUTFILE=FILE deln-setup.nsi
; (packaging/windows/build-installer passes them). /S installs and uninstalls silently.

; A 64-bit installer for a 64-bit program: it runs where the program runs, Wine's wine64 among
; them.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "WinMessages.nsh"
!include "StrFunc.nsh"
${StrStr}
${UnStrRep}

!define PRODUCT "deln-setup"
!define MENU_ENTRY "Настройка ДЕЛН 4020-Ех"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${MENU_ENTRY} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${LICENCES}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\deln-setup.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "English"

LangString SecProgram ${LANG_RUSSIAN} "Программа"
LangString SecProgram ${LANG_ENGLISH} "The program"
LangString SecCliPath ${LANG_RUSSIAN} "deln-cli в PATH"
LangString SecCliPath ${LANG_ENGLISH} "deln-cli on the PATH"
LangString DescProgram ${LANG_RUSSIAN} "Окно настройки и калибровки, deln-cli и библиотеки Qt"
LangString DescProgram ${LANG_ENGLISH} "The set-up and calibration window, deln-cli and the Qt libraries"
LangString DescCliPath ${LANG_RUSSIAN} "Папка программы в системной переменной PATH: deln-cli запускается из любой командной строки"
LangString DescCliPath ${LANG_ENGLISH} "The program's folder on the system PATH: deln-cli starts from any command prompt"

Section "!$(SecProgram)" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  File "${LICENCES}\LICENSE.txt"
  File "${LICENCES}\LGPL-3.txt"
  File "${LICENCES}\GPL-3.txt"
  File "${LICENCES}\QT-SOURCES.txt"
  ; For all users: the entry goes where every account's Start menu looks. It starts the program
  ; in Documents, where its file dialogs open. Wine 8.0 makes no entry in the all-users menu of a
  ; new prefix (tried): then the installing account's menu has it.
  SetShellVarContext all
  SetOutPath "$DOCUMENTS"
  ClearErrors
  CreateShortcut "$SMPROGRAMS\${MENU_ENTRY}.lnk" "$INSTDIR\deln-setup.exe"
  ${If} ${Errors}
    SetShellVarContext current
    SetOutPath "$DOCUMENTS"
    CreateShortcut "$SMPROGRAMS\${MENU_ENTRY}.lnk" "$INSTDIR\deln-setup.exe"
  ${EndIf}
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${MENU_ENTRY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "deln-setup authors"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\deln-setup.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "$(SecCliPath)" SecPath
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ${StrStr} $1 ";$0;" ";$INSTDIR;"
  ${If} $1 == ""
    ${If} $0 == ""
      StrCpy $0 "$INSTDIR"
    ${Else}
      StrCpy $0 "$0;$INSTDIR"
    ${EndIf}
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "OnPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=1000
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} $(DescProgram)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} $(DescCliPath)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  ; Only the entry this installer added leaves the PATH.
  ReadRegDWORD $2 HKLM "${UNINSTALL_KEY}" "OnPath"
  ${If} $2 == 1
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${UnStrRep} $0 ";$0;" ";$INSTDIR;" ";"
    ${UnStrRep} $0 "$0" ";;" ";"
    StrCpy $1 $0 1
    ${If} $1 == ";"
      StrCpy $0 $0 "" 1
    ${EndIf}
    StrCpy $1 $0 1 -1
    ${If} $1 == ";"
      StrCpy $0 $0 -1
    ${EndIf}
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=1000
  ${EndIf}
  SetShellVarContext all
  Delete "$SMPROGRAMS\${MENU_ENTRY}.lnk"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${MENU_ENTRY}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; What the installer put there and nothing else, in case the folder was chosen badly. The
  ; journal and the settings live in the user's folders, not here: they stay.
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\LGPL-3.txt"
  Delete "$INSTDIR\GPL-3.txt"
  Delete "$INSTDIR\QT-SOURCES.txt"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\sqldrivers"
  RMDir /r "$INSTDIR\translations"
  RMDir "$INSTDIR"
SectionEnd
