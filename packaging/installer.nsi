; The Windows installer, built by tools/package.sh with makensis:
;   makensis -DVERSION=1.2.3.4 -DFILES=DIR -DICON=FILE -DOUTFILE=FILE packaging/installer.nsi
; FILES holds reporter.exe, tq8report.exe and Reporter-README.txt. It installs them into the playout
; installation folder, with a start-menu entry that starts reporter.exe in that folder. Each folder is
; an installation of its own, with its own uninstall entry and start-menu entry; installing into a
; folder again upgrades that installation in place. The folder proposed, and taken by a silent install
; without /D, is the one installed into last (C:\TQ8 the first time). The uninstaller removes exactly
; what was installed; the station's files stay, and so they do when a newer version is installed over
; an older one. Neither replaces nor removes a program file that is in use (the program running from
; that folder): interactively they ask to close it, silently they end with exit code 2 and change
; nothing.
; Silent: setup.exe /S [/D=C:\TQ8] and Reporter-uninstall.exe /S.
; A 64-bit installer for the 64-bit programs: it runs where they run, and its registry view is theirs.
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

!define PRODUCT "Reporter for Talvora 8"
!define UNINSTALL_ROOT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
; The first installation's key; another folder's is "${PRODUCT} (2)", "(3)" and so on.
!define UNINSTALL_KEY "${UNINSTALL_ROOT}\${PRODUCT}"
; Where the last installation went, proposed to the next one.
!define PRODUCT_KEY "Software\${PRODUCT}"
!define UNINSTALLER "Reporter-uninstall.exe"
!define DEFAULT_FOLDER "C:\TQ8"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; No InstallDir: $INSTDIR is empty in .onInit unless /D gave it.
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

Var Key        ; this folder's uninstall key, below UNINSTALL_ROOT
Var Shortcut   ; this installation's start-menu entry
Var InUse      ; the program file in use, empty when none
Var InUseText  ; the label of the page that says so

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_DIRECTORYPAGE_TEXT_TOP "Zvolte instalační složku vysílacího systému Talvora 8: tu, ve které je \
  jeho složka Logs. Reporter pracuje se složkou, ve které je nainstalován. Do jiné složky se nainstaluje \
  jako další instalace se svou vlastní položkou v nabídce Start."
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryShow
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
Page custom InUsePage InUseLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
UninstPage custom un.InUsePage un.InUseLeave
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Czech"
!insertmacro MUI_LANGUAGE "English"

; Finds the uninstall key whose InstallLocation is $INSTDIR into $Key, or empty; $R9 is the first
; free key name for a new installation.
!macro FindInstallation un
Function ${un}FindInstallation
  Push $0
  Push $1
  Push $2
  StrCpy $Key ""
  StrCpy $R9 ""
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "DisplayName"
  ${If} $1 == $INSTDIR
    StrCpy $Key "${PRODUCT}"
  ${ElseIf} $2 == ""
    StrCpy $R9 "${PRODUCT}"
  ${EndIf}
  StrCpy $0 2
  ${DoWhile} $Key == ""
    ClearErrors
    ReadRegStr $2 HKLM "${UNINSTALL_ROOT}\${PRODUCT} ($0)" "DisplayName"
    ${If} ${Errors}
      ${If} $R9 == ""
        StrCpy $R9 "${PRODUCT} ($0)"
      ${EndIf}
      ${Break}
    ${EndIf}
    ReadRegStr $1 HKLM "${UNINSTALL_ROOT}\${PRODUCT} ($0)" "InstallLocation"
    ${If} $1 == $INSTDIR
      StrCpy $Key "${PRODUCT} ($0)"
    ${EndIf}
    IntOp $0 $0 + 1
  ${Loop}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro FindInstallation ""
!insertmacro FindInstallation "un."

; The first program file in $INSTDIR that cannot be opened for writing, into $InUse (empty when none):
; a running program holds its file so, and replacing or removing it would stop half-way.
!macro CheckInUse FILE
  ${If} $InUse == ""
  ${AndIf} ${FileExists} "$INSTDIR\${FILE}"
    ClearErrors
    FileOpen $0 "$INSTDIR\${FILE}" a
    ${If} ${Errors}
      StrCpy $InUse "${FILE}"
    ${Else}
      FileClose $0
    ${EndIf}
  ${EndIf}
!macroend
!macro FindInUse un
Function ${un}FindInUse
  Push $0
  StrCpy $InUse ""
  !insertmacro CheckInUse "reporter.exe"
  !insertmacro CheckInUse "tq8report.exe"
  Pop $0
FunctionEnd
!macroend
!insertmacro FindInUse ""
!insertmacro FindInUse "un."

!define IN_USE_TITLE "Program běží"
!define IN_USE_WHO "Program $InUse ve složce $INSTDIR"
!define IN_USE_WHY "(nebo jeho soubor drží jiný program), a proto ho nelze"
!define IN_USE_TEXT "${IN_USE_WHO} běží ${IN_USE_WHY}"
!define IN_USE_HOW "Zavřete ho a stiskněte „Zkusit znovu“. „Zrušit“ skončí a ve složce nic nezmění."
!define IN_USE_HEADER "Program ze zvolené složky je spuštěný."

; The page that asks to close a running program, shown only while one runs. WHAT is what would be done.
!macro InUsePage un WHAT
Function ${un}InUsePage
  Call ${un}FindInUse
  ${If} $InUse == ""
    Abort  ; nothing runs: no page
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "${IN_USE_TITLE}" "${IN_USE_HEADER}"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 100% "${IN_USE_TEXT} ${WHAT}.$\r$\n$\r$\n${IN_USE_HOW}"
  Pop $InUseText
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:Zkusit znovu"
  GetDlgItem $0 $HWNDPARENT 2
  SendMessage $0 ${WM_SETTEXT} 0 "STR:Zrušit"
  nsDialogs::Show
FunctionEnd
Function ${un}InUseLeave
  Call ${un}FindInUse
  ${If} $InUse != ""
    ${NSD_SetText} $InUseText "${IN_USE_WHO} stále běží ${IN_USE_WHY} ${WHAT}.$\r$\n$\r$\n${IN_USE_HOW}"
    Abort  ; stays on the page
  ${EndIf}
FunctionEnd
!macroend
!insertmacro InUsePage "" "nahradit"
!insertmacro InUsePage "un." "odstranit"

; Ends the install or uninstall with exit code 2 before anything changed when a program is in use.
!macro RefuseInUse un WHAT
  Call ${un}FindInUse
  ${If} $InUse != ""
    SetErrorLevel 2
    DetailPrint "${IN_USE_TEXT} ${WHAT}."
    Abort "${IN_USE_TEXT} ${WHAT}."
  ${EndIf}
!macroend

Function .onInit
  ; Where the last installation went, unless /D names a folder; an installation made before that was
  ; remembered has its folder in its uninstall key.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR HKLM "${PRODUCT_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR "${DEFAULT_FOLDER}"
  ${EndIf}
FunctionEnd

Function DirectoryShow
  ; The page that runs the install comes next unless a program is in use.
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^InstallBtn)"
FunctionEnd

Function DirectoryLeave
  ${IfNot} ${FileExists} "$INSTDIR\Logs\*.*"
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "Ve složce $INSTDIR není složka Logs: nejspíš to \
      není instalace vysílacího systému Talvora 8 a Reporter v ní nenajde žádné denní záznamy.$\r$\n$\r$\n\
      Přesto instalovat do této složky?" IDYES +2
    Abort
  ${EndIf}
FunctionEnd

Section
  !insertmacro RefuseInUse "" "nahradit"
  SetShellVarContext all
  Call FindInstallation
  ${If} $Key != ""
    ; An upgrade in place keeps the installation's entries.
    ReadRegStr $Shortcut HKLM "${UNINSTALL_ROOT}\$Key" "StartMenuEntry"
    ReadRegStr $0 HKLM "${UNINSTALL_ROOT}\$Key" "DisplayName"
  ${Else}
    StrCpy $Key $R9
    StrCpy $Shortcut ""
    StrCpy $0 "${PRODUCT}"
    ${If} $Key != "${PRODUCT}"
      ; Another station's folder: its entries are named after the folder.
      ${GetFileName} "$INSTDIR" $1
      StrCpy $0 "${PRODUCT} ($1)"
      ${If} ${FileExists} "$SMPROGRAMS\$0.lnk"
        StrCpy $0 $Key
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $Shortcut == ""
    StrCpy $Shortcut "$SMPROGRAMS\$0.lnk"
  ${EndIf}

  SetOutPath "$INSTDIR"
  ; A file that still cannot be replaced ends the install as failed, never as done.
  SetOverwrite try
  ClearErrors
  File "${FILES}/reporter.exe"
  File "${FILES}/tq8report.exe"
  File "${FILES}/Reporter-README.txt"
  ${If} ${Errors}
    SetErrorLevel 2
    Abort "Soubory programu ve složce $INSTDIR nelze nahradit."
  ${EndIf}
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ; The entry's working folder is the output folder in force: the installation folder.
  CreateShortcut "$Shortcut" "$INSTDIR\reporter.exe" "" "$INSTDIR\reporter.exe" 0
  WriteRegStr HKLM "${UNINSTALL_ROOT}\$Key" "DisplayName" "$0"
  WriteRegStr HKLM "${UNINSTALL_ROOT}\$Key" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_ROOT}\$Key" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_ROOT}\$Key" "DisplayIcon" "$INSTDIR\reporter.exe"
  WriteRegStr HKLM "${UNINSTALL_ROOT}\$Key" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_ROOT}\$Key" "StartMenuEntry" "$Shortcut"
  WriteRegStr HKLM "${UNINSTALL_ROOT}\$Key" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_ROOT}\$Key" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_ROOT}\$Key" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_ROOT}\$Key" "NoRepair" 1
  WriteRegStr HKLM "${PRODUCT_KEY}" "InstallLocation" "$INSTDIR"
SectionEnd

; Only the installed files by name: the folder is the playout system's, so nothing is removed by
; pattern and the folder itself only when nothing else is left in it.
Section "Uninstall"
  !insertmacro RefuseInUse "un." "odstranit"
  SetShellVarContext all
  Call un.FindInstallation
  StrCpy $Shortcut ""
  ${If} $Key != ""
    ReadRegStr $Shortcut HKLM "${UNINSTALL_ROOT}\$Key" "StartMenuEntry"
  ${EndIf}
  ${If} $Shortcut == ""
  ${AndIf} $Key == "${PRODUCT}"
    StrCpy $Shortcut "$SMPROGRAMS\${PRODUCT}.lnk"  ; made before the entry was remembered
  ${EndIf}
  ClearErrors
  Delete "$INSTDIR\reporter.exe"
  Delete "$INSTDIR\tq8report.exe"
  ${If} ${Errors}
    SetErrorLevel 2
    Abort "Soubory programu ve složce $INSTDIR nelze odstranit."
  ${EndIf}
  Delete "$INSTDIR\Reporter-README.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  ${If} $Shortcut != ""
    Delete "$Shortcut"
  ${EndIf}
  ${If} $Key != ""
    DeleteRegKey HKLM "${UNINSTALL_ROOT}\$Key"
  ${EndIf}
  ReadRegStr $0 HKLM "${PRODUCT_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    DeleteRegValue HKLM "${PRODUCT_KEY}" "InstallLocation"
  ${EndIf}
  DeleteRegKey /ifempty HKLM "${PRODUCT_KEY}"
SectionEnd
