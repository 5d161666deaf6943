; tavelio-setup-x64.exe: installs the Windows package for the user who runs
; it, without administrator rights, into %LOCALAPPDATA%\Programs\Tavelio,
; with a Start-menu entry, "Open with Tavelio" for Word documents and text
; files, and an uninstaller listed among the user's installed apps. makensis runs it at build time (cmake/windows_installer.cmake)
; with -INPUTCHARSET UTF8 and these defines:
;   VERSION   the project's version, as tavelio.exe's version information has it
;   STAGE     the package's folder (the zip's tavelio\), whose files it installs
;   FILES     the list of them that windows_installer.cmake writes: the macros
;             TAVELIO_INSTALL_FILES and TAVELIO_UNINSTALL_FILES
;   OUTFILE   where the installer goes
;
; The user's own files are never in the install folder: an installed
; tavelio.exe knows itself by uninstall.exe beside it and keeps them in
; %LOCALAPPDATA%\Tavelio (platform/data_directories.h), which the uninstaller
; leaves alone.

Unicode true
; The 64-bit stub: tavelio.exe runs nowhere else anyway, and so the
; installer runs where 32-bit programs cannot too (Debian's wine64 without
; wine32, as the tests have it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
; The files get the time they are installed at, not the build machine's:
; the same files give the same installer.
SetDateSave off

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include /CHARSET=UTF8 "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavelio"
; "Open with": a ProgID of our own that Word documents and text files list
; among the programs that open them (never their default program), and the
; program's own entry, which names it "Tavelio" in that list.
!define CLASSES "Software\Classes"
!define PROG_ID "Tavelio.Document"
!define APPLICATION_KEY "${CLASSES}\Applications\tavelio.exe"
!define KEPT_FOLDER "$LOCALAPPDATA\Tavelio"
!define README "はじめにお読みください.txt"

Name "Tavelio"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tavelio"
; An update goes where the earlier version went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Tavelio ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1041 "ProductName" "Tavelio"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileDescription" "Tavelio のインストーラー"
VIAddVersionKey /LANG=1041 "CompanyName" "The Tavelio developers"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Copyright (C) 2026 The Tavelio developers. GNU General Public License, version 3 or later, as a whole with espeak-ng"

; What the uninstaller's last page says, set by the uninstall section.
Var UninstalledText

!define MUI_ICON "${STAGE}/icon.ico"
!define MUI_UNICON "${STAGE}/icon.ico"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Tavelio ${VERSION} をインストールします。$\r$\n$\r$\nこのコンピュータを使うあなたのためだけにインストールするので、管理者の権限は要りません。$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\tavelio.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Tavelio を起動する"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\${README}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "「はじめにお読みください」を開く"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "保存した文書や音声のファイル（${KEPT_FOLDER}）は、削除せずに残します。"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$UninstalledText"
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "Japanese"

Section "Tavelio"
  ; An earlier version's uninstaller first, so that a file the new version
  ; no longer has does not stay behind, out of every list. Only Tavelio's
  ; own (its folder is the one the apps list names): another program's
  ; uninstall.exe in a folder the user picked is none of ours to run.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
  ${AndIf} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  ${EndIf}

  !insertmacro TAVELIO_INSTALL_FILES
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Tavelio.lnk" "$INSTDIR\tavelio.exe" "" "$INSTDIR\tavelio.exe" 0

  ; "--": a file named like one of the program's commands is still a file.
  WriteRegStr HKCU "${CLASSES}\${PROG_ID}" "" "Tavelio で開く文書"
  WriteRegStr HKCU "${CLASSES}\${PROG_ID}\DefaultIcon" "" "$INSTDIR\tavelio.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROG_ID}\shell\open\command" "" '"$INSTDIR\tavelio.exe" -- "%1"'
  WriteRegStr HKCU "${CLASSES}\.docx\OpenWithProgids" "${PROG_ID}" ""
  WriteRegStr HKCU "${CLASSES}\.txt\OpenWithProgids" "${PROG_ID}" ""
  WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "Tavelio"
  WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" ".docx" ""
  WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" ".txt" ""
  WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\tavelio.exe" -- "%1"'
  ; Explorer reads the file types again.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tavelio"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavelio.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tavelio"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; What the folder takes, in KiB, as the apps list shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there: a file the user added keeps the
; folder, and so does a running tavelio.exe that cannot be removed.
Section "Uninstall"
  !insertmacro TAVELIO_UNINSTALL_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Tavelio.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "${CLASSES}\.docx\OpenWithProgids" "${PROG_ID}"
  DeleteRegValue HKCU "${CLASSES}\.txt\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.docx\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.txt\OpenWithProgids"
  DeleteRegKey HKCU "${CLASSES}\${PROG_ID}"
  DeleteRegKey HKCU "${APPLICATION_KEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  StrCpy $UninstalledText "Tavelio をこのコンピュータから削除しました。"
  ${If} ${FileExists} "${KEPT_FOLDER}\*.*"
    StrCpy $UninstalledText "$UninstalledText$\r$\n$\r$\n保存した文書や音声のファイル（${KEPT_FOLDER}）は残してあります。要らなければ、このフォルダを削除してください。"
  ${EndIf}
SectionEnd
