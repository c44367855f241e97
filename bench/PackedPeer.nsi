; The peer installer of the packed download's comparison: the medium's category folders, all
; of them, in one solid LZMA stream, installed below the folder chosen.
;   makensis -DMEDIUM=<medium folder> -DOUTFILE=<exe> PackedPeer.nsi
; Silent: <exe> /S /D=<target> (last and unquoted) installs everything below the target.
; With a window its first page is the components page, then the folder, then the progress.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

Name "Norvik 4.2"
OutFile "${OUTFILE}"
InstallDir "C:\Components\Norvik"
RequestExecutionLevel user

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro CATEGORY NAME
  Section "${NAME}"
    SetOutPath "$INSTDIR\${NAME}"
    File /nonfatal /r "${MEDIUM}\${NAME}\*.*"
  SectionEnd
!macroend
!insertmacro CATEGORY Package
!insertmacro CATEGORY Units
!insertmacro CATEGORY Include
!insertmacro CATEGORY Source
!insertmacro CATEGORY Demos
!insertmacro CATEGORY Help
!insertmacro CATEGORY Doc
