; The Windows installer, made by windows-installer.sh with makensis, which
; defines NAME, VERSION, VENDOR, ADDRESS, STAGE (the staged files: x64\ and
; x86\ with VST3\, CLAP\ and VST2\, and Documentation\), SIZE_KB and OUTFILE.
;
; On 64-bit Windows it offers the 64-bit and the 32-bit plug-ins, on 32-bit
; Windows the 32-bit ones; each format of each architecture is a component.
; With either VST3 plug-in come the factory presets, in the folder of all
; users' program data (VST3 Presets\<maker>\<plug-in>).
; VST3 and CLAP go where hosts of their architecture look; the VST 2.4 DLLs
; go to folders the user chooses, remembered for the next install.
; Silent:  setup.exe /S [/VST2DIR64=FOLDER] [/VST2DIR32=FOLDER] [/D=FOLDER]
; (/D= is where the manual and the uninstaller go, and comes last).
; Installing again, of any version, first removes what the last install put.
; The user's preferences (HKCU\com.haldrane.Parfelle) are never touched.

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include x64.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"
!define PRODUCT_KEY "Software\${VENDOR}\${NAME}"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${VENDOR} ${NAME} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "CompanyName" "${VENDOR}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${NAME} ${VERSION} installer"
VIAddVersionKey "LegalCopyright" "${VENDOR}"

Var Vst2Dir64
Var Vst2Dir32

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_DIRECTORYPAGE_TEXT_TOP "The manual and the uninstaller go to this folder. The VST3 and CLAP plug-ins go where hosts look for them, under Common Files."
!insertmacro MUI_PAGE_DIRECTORY

!macro Vst2FolderPage BITS
    !define MUI_PAGE_HEADER_TEXT "VST 2.4 folder (${BITS}-bit)"
    !define MUI_PAGE_HEADER_SUBTEXT "Where your ${BITS}-bit hosts look for VST 2.4 plug-ins."
    !define MUI_DIRECTORYPAGE_TEXT_TOP "Choose the folder your ${BITS}-bit host scans for VST 2.4 plug-ins (its preferences name it). ${NAME}.dll goes there."
    !define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST 2.4 folder (${BITS}-bit)"
    !define MUI_DIRECTORYPAGE_VARIABLE $Vst2Dir${BITS}
    !define MUI_PAGE_CUSTOMFUNCTION_PRE SkipVst2Page${BITS}
    !define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckVst2Page${BITS}
    !insertmacro MUI_PAGE_DIRECTORY
!macroend
!insertmacro Vst2FolderPage 64
!insertmacro Vst2FolderPage 32

!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; ---- what an install puts, and how it is taken away again ------------------
; Each component's folder is recorded under PRODUCT_KEY when it is installed;
; removal takes exactly that component's files from the recorded folder.

!macro DefineRemoval UN
Function ${UN}RemoveRecorded
    Push $0
    Push $1
    Push $2
    ReadRegStr $0 HKLM "${PRODUCT_KEY}" "VST3 64"
    ${If} $0 != ""
        Delete "$0\${NAME}.vst3\Contents\x86_64-win\${NAME}.vst3"
        RMDir "$0\${NAME}.vst3\Contents\x86_64-win"
    ${EndIf}
    ReadRegStr $0 HKLM "${PRODUCT_KEY}" "VST3 32"
    ${If} $0 != ""
        Delete "$0\${NAME}.vst3\Contents\x86-win\${NAME}.vst3"
        RMDir "$0\${NAME}.vst3\Contents\x86-win"
    ${EndIf}
    ; The bundle's shared part goes with the last architecture in it.
    ${ForEach} $1 0 1 + 1
        ${If} $1 == 0
            ReadRegStr $0 HKLM "${PRODUCT_KEY}" "VST3 64"
        ${Else}
            ReadRegStr $0 HKLM "${PRODUCT_KEY}" "VST3 32"
        ${EndIf}
        ${If} $0 != ""
        ${AndIfNot} ${FileExists} "$0\${NAME}.vst3\Contents\x86_64-win\*.*"
        ${AndIfNot} ${FileExists} "$0\${NAME}.vst3\Contents\x86-win\*.*"
            Delete "$0\${NAME}.vst3\Contents\Resources\moduleinfo.json"
            RMDir "$0\${NAME}.vst3\Contents\Resources"
            RMDir "$0\${NAME}.vst3\Contents"
            RMDir "$0\${NAME}.vst3"
        ${EndIf}
    ${Next}
    ${ForEach} $1 0 3 + 1
        ${Select} $1
        ${Case} 0
            ReadRegStr $0 HKLM "${PRODUCT_KEY}" "CLAP 64"
            StrCpy $2 "${NAME}.clap"
        ${Case} 1
            ReadRegStr $0 HKLM "${PRODUCT_KEY}" "CLAP 32"
            StrCpy $2 "${NAME}.clap"
        ${Case} 2
            ReadRegStr $0 HKLM "${PRODUCT_KEY}" "VST2 64"
            StrCpy $2 "${NAME}.dll"
        ${Case} 3
            ReadRegStr $0 HKLM "${PRODUCT_KEY}" "VST2 32"
            StrCpy $2 "${NAME}.dll"
        ${EndSelect}
        ${If} $0 != ""
            Delete "$0\$2"
        ${EndIf}
    ${Next}
    ReadRegStr $0 HKLM "${PRODUCT_KEY}" "VST3 presets"
    ${If} $0 != ""
        RMDir /r "$0\${NAME}"
        RMDir "$0"
    ${EndIf}
    ReadRegStr $0 HKLM "${PRODUCT_KEY}" "Install folder"
    ${If} $0 != ""
        RMDir /r "$0\Documentation"
        Delete "$0\Uninstall.exe"
        RMDir "$0"
        ; The maker's folder too, when it was ours and is empty now.
        ${GetParent} $0 $1
        ${GetFileName} $1 $2
        ${If} $2 == "${VENDOR}"
            RMDir $1
        ${EndIf}
    ${EndIf}
    DeleteRegKey HKLM "${PRODUCT_KEY}"
    DeleteRegKey /ifempty HKLM "Software\${VENDOR}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro DefineRemoval ""
!insertmacro DefineRemoval "un."

; ---- folders ---------------------------------------------------------------

; Push FOLDER, call: the folder is created if need be and a file can be
; written in it; else the installer says so and stops, having written nothing
; of its own.
Function RequireWritable
    Exch $0
    Push $1
    ; Testing the error flag clears it: each step tests it once.
    ClearErrors
    CreateDirectory "$0"
    ${IfNot} ${Errors}
        FileOpen $1 "$0\${NAME}-write-test.tmp" w
        ${IfNot} ${Errors}
            FileClose $1
            Delete "$0\${NAME}-write-test.tmp"
            Pop $1
            Pop $0
            Return
        ${EndIf}
    ${EndIf}
    MessageBox MB_ICONSTOP|MB_OK "Cannot write to the folder$\r$\n$0$\r$\n$\r$\nChoose another folder, or run the installer as an administrator." /SD IDOK
    SetErrorLevel 2
    Quit
FunctionEnd

; $0: a VST 2.4 folder for BITS: the last install's, else the one hosts
; registered (HKLM\Software\VST, VSTPluginsPath), else Common Files\VST2.
!macro DefaultVst2Folder BITS COMMON
    ReadRegStr $0 HKLM "${PRODUCT_KEY}" "VST2 ${BITS}"
    ${If} $0 == ""
        SetRegView ${BITS}
        ReadRegStr $0 HKLM "Software\VST" "VSTPluginsPath"
        ${If} ${RunningX64}
            SetRegView 64
        ${Else}
            SetRegView default
        ${EndIf}
    ${EndIf}
    ${If} $0 == ""
        StrCpy $0 "${COMMON}\VST2"
    ${EndIf}
!macroend

!macro Vst2PageFunctions BITS
Function SkipVst2Page${BITS}
    ${IfNot} ${SectionIsSelected} ${sec_vst2_${BITS}}
        Abort
    ${EndIf}
FunctionEnd
Function CheckVst2Page${BITS}
    Push $Vst2Dir${BITS}
    Call RequireWritable
FunctionEnd
!macroend

; ---- sections ----------------------------------------------------------------

Section "-Check folders"
    Call CheckFolders
    ; Whatever the last install put goes first, whichever version it was.
    Call RemoveRecorded
SectionEnd

SectionGroup "64-bit plug-ins" grp_64
    Section "VST3 (64-bit)" sec_vst3_64
        SetOutPath "$COMMONFILES64\VST3"
        File /r "${STAGE}\x64\VST3\${NAME}.vst3"
        WriteRegStr HKLM "${PRODUCT_KEY}" "VST3 64" "$COMMONFILES64\VST3"
    SectionEnd
    Section "CLAP (64-bit)" sec_clap_64
        SetOutPath "$COMMONFILES64\CLAP"
        File "${STAGE}\x64\CLAP\${NAME}.clap"
        WriteRegStr HKLM "${PRODUCT_KEY}" "CLAP 64" "$COMMONFILES64\CLAP"
    SectionEnd
    Section "VST 2.4 (64-bit)" sec_vst2_64
        SetOutPath $Vst2Dir64
        File "${STAGE}\x64\VST2\${NAME}.dll"
        WriteRegStr HKLM "${PRODUCT_KEY}" "VST2 64" $Vst2Dir64
    SectionEnd
SectionGroupEnd

SectionGroup "32-bit plug-ins" grp_32
    Section "VST3 (32-bit)" sec_vst3_32
        SetOutPath "$COMMONFILES32\VST3"
        File /r "${STAGE}\x86\VST3\${NAME}.vst3"
        WriteRegStr HKLM "${PRODUCT_KEY}" "VST3 32" "$COMMONFILES32\VST3"
    SectionEnd
    Section "CLAP (32-bit)" sec_clap_32
        SetOutPath "$COMMONFILES32\CLAP"
        File "${STAGE}\x86\CLAP\${NAME}.clap"
        WriteRegStr HKLM "${PRODUCT_KEY}" "CLAP 32" "$COMMONFILES32\CLAP"
    SectionEnd
    Section "VST 2.4 (32-bit)" sec_vst2_32
        SetOutPath $Vst2Dir32
        File "${STAGE}\x86\VST2\${NAME}.dll"
        WriteRegStr HKLM "${PRODUCT_KEY}" "VST2 32" $Vst2Dir32
    SectionEnd
SectionGroupEnd

Section "-Manual, presets and uninstaller"
    ; The VST3 factory presets, where VST3 hosts look for a maker's: the
    ; folder of all users' program data.
    ${If} ${SectionIsSelected} ${sec_vst3_64}
    ${OrIf} ${SectionIsSelected} ${sec_vst3_32}
        SetShellVarContext all
        SetOutPath "$APPDATA\VST3 Presets\${VENDOR}"
        File /r "${STAGE}\x64\VST3 Presets\${VENDOR}\${NAME}"
        WriteRegStr HKLM "${PRODUCT_KEY}" "VST3 presets" "$APPDATA\VST3 Presets\${VENDOR}"
        SetShellVarContext current
    ${EndIf}
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\Documentation"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${PRODUCT_KEY}" "Install folder" "$INSTDIR"
    WriteRegStr HKLM "${PRODUCT_KEY}" "Version" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${ADDRESS}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
    Call un.RemoveRecorded
SectionEnd

; Every folder the chosen components go to, before anything is written.
Function CheckFolders
    ${If} ${SectionIsSelected} ${sec_vst3_64}
    ${OrIf} ${SectionIsSelected} ${sec_clap_64}
        Push "$COMMONFILES64"
        Call RequireWritable
    ${EndIf}
    ${If} ${SectionIsSelected} ${sec_vst3_32}
    ${OrIf} ${SectionIsSelected} ${sec_clap_32}
        Push "$COMMONFILES32"
        Call RequireWritable
    ${EndIf}
    ${If} ${SectionIsSelected} ${sec_vst3_64}
    ${OrIf} ${SectionIsSelected} ${sec_vst3_32}
        SetShellVarContext all
        Push "$APPDATA\VST3 Presets"
        SetShellVarContext current
        Call RequireWritable
    ${EndIf}
    ${If} ${SectionIsSelected} ${sec_vst2_64}
        Push $Vst2Dir64
        Call RequireWritable
    ${EndIf}
    ${If} ${SectionIsSelected} ${sec_vst2_32}
        Push $Vst2Dir32
        Call RequireWritable
    ${EndIf}
    Push $INSTDIR
    Call RequireWritable
FunctionEnd

!insertmacro Vst2PageFunctions 64
!insertmacro Vst2PageFunctions 32

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${sec_vst3_64} "The VST3 plug-in for 64-bit hosts, in Common Files\VST3."
    !insertmacro MUI_DESCRIPTION_TEXT ${sec_clap_64} "The CLAP plug-in for 64-bit hosts, in Common Files\CLAP."
    !insertmacro MUI_DESCRIPTION_TEXT ${sec_vst2_64} "The VST 2.4 plug-in for 64-bit hosts, in a folder you choose."
    !insertmacro MUI_DESCRIPTION_TEXT ${sec_vst3_32} "The VST3 plug-in for 32-bit hosts, in Common Files (x86)\VST3."
    !insertmacro MUI_DESCRIPTION_TEXT ${sec_clap_32} "The CLAP plug-in for 32-bit hosts, in Common Files (x86)\CLAP."
    !insertmacro MUI_DESCRIPTION_TEXT ${sec_vst2_32} "The VST 2.4 plug-in for 32-bit hosts, in a folder you choose."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${Else}
        ; 32-bit Windows runs no 64-bit plug-in.
        !insertmacro UnselectSection ${sec_vst3_64}
        !insertmacro UnselectSection ${sec_clap_64}
        !insertmacro UnselectSection ${sec_vst2_64}
        !insertmacro SetSectionFlag ${sec_vst3_64} ${SF_RO}
        !insertmacro SetSectionFlag ${sec_clap_64} ${SF_RO}
        !insertmacro SetSectionFlag ${sec_vst2_64} ${SF_RO}
        SectionSetText ${grp_64} ""
        SectionSetText ${sec_vst3_64} ""
        SectionSetText ${sec_clap_64} ""
        SectionSetText ${sec_vst2_64} ""
    ${EndIf}
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR HKLM "${PRODUCT_KEY}" "Install folder"
    ${EndIf}
    ${If} $INSTDIR == ""
        ${If} ${RunningX64}
            StrCpy $INSTDIR "$PROGRAMFILES64\${VENDOR}\${NAME}"
        ${Else}
            StrCpy $INSTDIR "$PROGRAMFILES\${VENDOR}\${NAME}"
        ${EndIf}
    ${EndIf}
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/VST2DIR64=" $Vst2Dir64
    ${If} ${Errors}
        !insertmacro DefaultVst2Folder 64 "$COMMONFILES64"
        StrCpy $Vst2Dir64 $0
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/VST2DIR32=" $Vst2Dir32
    ${If} ${Errors}
        !insertmacro DefaultVst2Folder 32 "$COMMONFILES32"
        StrCpy $Vst2Dir32 $0
    ${EndIf}
FunctionEnd

Function un.onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
FunctionEnd
