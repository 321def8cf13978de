; The Windows installer, built by scripts/package-windows.sh with makensis,
; which defines VERSION, STAGE (the folder to install), FILES (the folder of
; the file lists made from it), SIZE_KB (its size), ICON, COPYRIGHT and
; OUTFILE.
; It installs for all users into Program Files when run with administrator
; rights, else for the current user into its own programs folder
; (%LOCALAPPDATA%\Programs); /AllUsers or /CurrentUser choose, /S installs
; without asking. The uninstaller removes exactly the files the installer
; wrote, then the folders it made if they are empty.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; File times in the installer come from the staged files, which the build
; sets to SOURCE_DATE_EPOCH.
SetDateSave on

!define NAME "Hole Layout"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\holelayout"

Name "${NAME}"
OutFile "${OUTFILE}"
BrandingText "holelayout ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR holelayout
!include MultiUser.nsh
!include MUI2.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; No "run it now" on the last page: started by an installer that has
; administrator rights, the program would have them too.

!insertmacro MUI_PAGE_LICENSE "${STAGE}\licenses\holelayout-LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "holelayout"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${COPYRIGHT}"

Function .onInit
    !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Install"
    ; The files, folder by folder (generated from the staged folder).
    !include "${FILES}\install-files.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\holelayout.exe" "" "$INSTDIR\holelayout.exe" 0

    ; SHCTX is HKLM for all users, HKCU for the current user. The
    ; uninstaller is told the mode, so that it looks where this wrote.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\holelayout.exe",0'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
        '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
        '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    ; The installed files one by one, then their folders if empty: nothing
    ; that someone else put into the folder goes.
    !include "${FILES}\uninstall-files.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
