; Windows installer of Oriel, Kindler and ConfiguraBanco, built by the build's OrielSetup target
; with Debian's makensis. NSIS rather than an MSI: Kindler registers its service itself (its
; /INSTALL switch), a plain program step here, where an MSI would need a deferred custom action that
; wixl hardly supports; one script makes both the installer and its uninstaller.
;
; Installs into the issuer's folder chosen at install time (silently: /S /D=folder), registers
; Kindler's service, starts Oriel at every logon, and leaves an uninstaller that removes the service
; and the installed files but keeps settings (Oriel.ini, Implantacao.ini) and logs.
;
; Defined by the build: VERSAO, SAIDA (the installer's file), ARQUIVOS (the generated list of files),
; IMPLANTACAO (the template of Implantacao.ini).

Unicode true
; A 64-bit installer for 64-bit programs: no file-system or registry redirection to undo.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!include "${ARQUIVOS}"

!define PRODUTO "Oriel"
!define EDITOR "Veltra"
!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\Oriel"
!define CHAVE_LOGON "Software\Microsoft\Windows\CurrentVersion\Run"
!define DESINSTALADOR "Desinstalar.exe"

Name "${PRODUTO} ${VERSAO}"
OutFile "${SAIDA}"
; Oriel replaces the issuer's executable and its own when updating, so the folder is one the
; operator's programs may write, not under Program Files.
InstallDir "C:\Veltra\NFCe"
InstallDirRegKey HKLM "${CHAVE_DESINSTALAR}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

; A running Oriel holds its files open and would keep the old ones.
!macro EncerraOriel
  nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM Oriel.exe'
  Pop $0
!macroend

!macro Instala Pasta Origem Nome
  SetOutPath "$INSTDIR\${Pasta}"
  File "/oname=${Nome}" "${Origem}"
!macroend

!macro Remove Pasta Origem Nome
  Delete "$INSTDIR\${Pasta}\${Nome}"
!macroend

Function .onInit
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "O ${PRODUTO} precisa do Windows de 64 bits." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Instalar"
  !insertmacro EncerraOriel
  !insertmacro ArquivosInstalados Instala
  SetOutPath "$INSTDIR"
  ; The installation's credentials are filled in by whoever installs; a reinstall keeps them.
  ${IfNot} ${FileExists} "$INSTDIR\Implantacao.ini"
    File "/oname=Implantacao.ini" "${IMPLANTACAO}"
  ${EndIf}
  WriteUninstaller "$INSTDIR\${DESINSTALADOR}"

  ; A service left by an earlier installation may point at another folder: it is registered anew.
  nsExec::ExecToLog '"$INSTDIR\Kindler.exe" /UNINSTALL /SILENT'
  Pop $0
  nsExec::ExecToLog '"$INSTDIR\Kindler.exe" /INSTALL /SILENT'
  Pop $0
  ${If} $0 != 0
    DetailPrint "Kindler.exe /INSTALL terminou com o código $0."
    MessageBox MB_ICONSTOP|MB_OK "Não foi possível registrar o serviço VeltraNFCeStarter (código $0)." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}

  WriteRegStr HKLM "${CHAVE_LOGON}" "${PRODUTO}" '"$INSTDIR\Oriel.exe"'

  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayName" "${PRODUTO} - Monitor do Veltra NFC-e"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "Publisher" "${EDITOR}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayIcon" '"$INSTDIR\Oriel.exe"'
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\${DESINSTALADOR}"'
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\${DESINSTALADOR}" /S'
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !insertmacro EncerraOriel
  nsExec::ExecToLog '"$INSTDIR\Kindler.exe" /UNINSTALL /SILENT'
  Pop $0
  ${If} $0 != 0
    DetailPrint "Kindler.exe /UNINSTALL terminou com o código $0."
  ${EndIf}
  DeleteRegValue HKLM "${CHAVE_LOGON}" "${PRODUTO}"

  ; Only what the installer put here: Oriel.ini, Implantacao.ini, the logs and the issuer stay.
  !insertmacro ArquivosInstalados Remove
  Delete "$INSTDIR\${DESINSTALADOR}"
  RMDir "$INSTDIR\platforms"
  RMDir "$INSTDIR\styles"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${CHAVE_DESINSTALAR}"
SectionEnd
