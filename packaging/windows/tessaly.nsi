; The Windows installer: a per-user install into the user's programs folder, a Start-menu
; entry with the program's icon, and an uninstaller that takes everything away again.
; Built on Linux by packaging/windows/package, which passes:
;   VERSION  (x.y.z)        STAGE    the folder with tessaly.exe, WebView2Loader.dll, data\, ...
;   ICON     the program's .ico      OUTFILE  the setup program to write
; A 64-bit installer for a 64-bit program (it also runs where Wine has no 32-bit side).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define NAME "Tessaly"
!define EXE "tessaly.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaly"
; Held by every running tessaly.exe (backend/shell/win32/win32_shell.cpp names it the same).
!define RUNNING_MUTEX "Local\Tessaly.Running"
; The program's AppUserModelID (win32_shell.cpp sets the same on the process): the window and a
; pinned Start-menu entry are then one task bar button.
!define APP_ID "Tessaly.Tessaly"
; SYNCHRONIZE: enough to open a mutex only to see that it exists.
!define SYNCHRONIZE 0x00100000
; A mutex made by a copy started as administrator carries its high integrity level: ours may
; not open it, and is told so with this error, which means the program runs all the same.
!define ERROR_ACCESS_DENIED 5

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${NAME} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Tessaly developers"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "Win\COM.nsh"
!include "Win\Propkey.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString RUNNING ${LANG_SIMPCHINESE} "Tessaly 正在运行。请先关闭 Tessaly 的窗口，再点“重试”；点“取消”则不做任何改动。"
LangString RUNNING ${LANG_ENGLISH} "Tessaly is running. Close its window, then press Retry; Cancel changes nothing."
LangString LEFT_BEHIND ${LANG_SIMPCHINESE} "有些文件删不掉（Tessaly 可能又在运行）。请关闭 Tessaly 后再卸载一次。"
LangString LEFT_BEHIND ${LANG_ENGLISH} "Some files could not be removed (Tessaly may be running again). Close Tessaly and uninstall again."
LangString DATA_LEFT ${LANG_SIMPCHINESE} "Tessaly 已卸载，但它的网页视图数据文件夹删不掉（可能仍被占用）：$APPDATA\${EXE}。可以稍后手动删除。"
LangString DATA_LEFT ${LANG_ENGLISH} "Tessaly is uninstalled, but its web view data folder could not be removed (it may still be in use): $APPDATA\${EXE}. You can delete it later."

; Files in use cannot be replaced or removed: while tessaly.exe runs, ask the user to close it
; (retry or cancel); a silent run fails with status 2 instead, changing nothing.
!macro WAIT_UNTIL_CLOSED UN
Function ${UN}waitUntilClosed
  retry:
  System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${RUNNING_MUTEX}") p .r0 ?e'
  Pop $1
  StrCmp $0 0 0 opened
  IntCmp $1 ${ERROR_ACCESS_DENIED} running closed closed
  opened:
  System::Call 'kernel32::CloseHandle(p r0)'
  running:
  IfSilent 0 ask
  SetErrorLevel 2
  Quit
  ask:
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(RUNNING)" /SD IDCANCEL IDRETRY retry
  SetErrorLevel 2
  Quit
  closed:
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED ""
!insertmacro WAIT_UNTIL_CLOSED "un."

; Puts the program's AppUserModelID on the shortcut named by $0, through the shell link's
; property store; the shortcut stays as it is when any step fails.
Function setShortcutAppId
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r1 ""
  ${If} $1 P<> 0
    ${IUnknown::QueryInterface} $1 '("${IID_IPersistFile}",.r2)'
    ${If} $2 P<> 0
      ${IPersistFile::Load} $2 '("$0",${STGM_READWRITE}).r5'
      ${IUnknown::QueryInterface} $1 '("${IID_IPropertyStore}",.r3)'
      ${If} $5 = 0
      ${AndIf} $3 P<> 0
        System::Call 'shlwapi::SHStrDupW(w "${APP_ID}", *p .r6) i .r5'
        System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r7'
        System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,&i8 $6)p.r8'
        ${IPropertyStore::SetValue} $3 '($7,$8).r5'
        ${If} $5 = 0
          ${IPropertyStore::Commit} $3 '().r5'
          ${If} $5 = 0
            ${IPersistFile::Save} $2 '("$0",1)'
          ${EndIf}
        ${EndIf}
        System::Call 'ole32::CoTaskMemFree(p r6)'
        System::Free $7
        System::Free $8
      ${EndIf}
      ${If} $3 P<> 0
        ${IUnknown::Release} $3 ""
      ${EndIf}
      ${IUnknown::Release} $2 ""
    ${EndIf}
    ${IUnknown::Release} $1 ""
  ${EndIf}
FunctionEnd

Function .onInit
  SetShellVarContext current
  Call waitUntilClosed
FunctionEnd

Function un.onInit
  SetShellVarContext current
  Call un.waitUntilClosed
FunctionEnd

Section "Tessaly"
  ; The program may have been started while the pages were shown.
  Call waitUntilClosed
  SetOutPath "$INSTDIR"
  File "${STAGE}\${EXE}"
  File "${STAGE}\tessaly-cli.exe"
  File "${STAGE}\WebView2Loader.dll"
  File "${STAGE}\WebView2Loader-LICENSE.txt"
  File "${STAGE}\NOTICES.txt"
  SetOutPath "$INSTDIR\data"
  File /r "${STAGE}\data\*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  StrCpy $0 "$SMPROGRAMS\${NAME}.lnk"
  Call setShortcutAppId

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tessaly developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Call un.waitUntilClosed
  ; Only what the installer put there: a folder the user chose may hold other things.
  ClearErrors
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\tessaly-cli.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\WebView2Loader-LICENSE.txt"
  Delete "$INSTDIR\NOTICES.txt"
  RMDir /r "$INSTDIR\data"
  ; The uninstall entry goes only with the files: otherwise it is the way to try again.
  IfErrors 0 removed
  IfFileExists "$INSTDIR\${EXE}" left_behind
  IfFileExists "$INSTDIR\WebView2Loader.dll" left_behind
  IfFileExists "$INSTDIR\tessaly-cli.exe" left_behind removed
  left_behind:
  MessageBox MB_OK|MB_ICONEXCLAMATION "$(LEFT_BEHIND)" /SD IDOK
  SetErrorLevel 2
  Quit
  removed:
  ; The Start-menu entry goes with the files, not before: a failed uninstall keeps it.
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The web view's data (the UI's stored language, theme and import log), named after the program.
  ; The runtime's processes may hold it for a few seconds after Tessaly has closed.
  StrCpy $2 0
  remove_data:
  RMDir /r "$APPDATA\${EXE}"
  IfFileExists "$APPDATA\${EXE}\*.*" 0 data_removed
  IntOp $2 $2 + 1
  IntCmp $2 10 data_left
  Sleep 500
  Goto remove_data
  data_left:
  MessageBox MB_OK|MB_ICONEXCLAMATION "$(DATA_LEFT)" /SD IDOK
  data_removed:
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
