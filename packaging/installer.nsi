; The Windows installer, built by tools/package.sh with makensis:
;   makensis -DVERSION=1.2.3.4 -DFILES=DIR -DICON=FILE -DOUTFILE=FILE packaging/installer.nsi
; FILES holds reporter.exe, tq8report.exe and Reporter-README.txt. It installs them into the playout
; installation folder (C:\TQ8 unless chosen otherwise), with a start-menu entry that starts
; reporter.exe in that folder. The uninstaller removes exactly what was installed; the station's files
; stay, and so they do when a newer version is installed over an older one.
; Silent: setup.exe /S /D=C:\TQ8 and Reporter-uninstall.exe /S.
; A 64-bit installer for the 64-bit programs: it runs where they run, and its registry view is theirs.
Target amd64-unicode
!include "MUI2.nsh"

!define PRODUCT "Reporter for Talvora 8"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "Reporter-uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "C:\TQ8"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT}: installer"
VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Czech"
!insertmacro MUI_LANGUAGE "English"

Section
  SetOutPath "$INSTDIR"
  File "${FILES}/reporter.exe"
  File "${FILES}/tq8report.exe"
  File "${FILES}/Reporter-README.txt"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ; The entry's working folder is the output folder in force: the installation folder.
  SetShellVarContext all
  CreateShortcut "${SHORTCUT}" "$INSTDIR\reporter.exe" "" "$INSTDIR\reporter.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\reporter.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only the installed files by name: the folder is the playout system's, so nothing is removed by
; pattern and the folder itself only when nothing else is left in it.
Section "Uninstall"
  Delete "$INSTDIR\reporter.exe"
  Delete "$INSTDIR\tq8report.exe"
  Delete "$INSTDIR\Reporter-README.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  SetShellVarContext all
  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
