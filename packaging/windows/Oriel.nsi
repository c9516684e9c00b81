; Windows installer of Oriel, Kindler and ConfiguraBanco, built by the build's OrielSetup target
; with Debian's makensis. NSIS rather than an MSI: Kindler registers its service itself (its
; /INSTALL switch), a plain program step here, where an MSI would need a deferred custom action that
; wixl hardly supports; one script makes both the installer and its uninstaller.
;
; Installs into the issuer's folder chosen at install time (silently: /S /D=folder), registers
; Kindler's service, starts Oriel at every logon, and leaves an uninstaller that removes the service
; and the installed files but keeps settings (Oriel.ini, Implantacao.ini) and logs.
;
; Kindler runs as LocalSystem and starts fiscald.exe from this folder, so only Administrators and
; SYSTEM may change the folder (and the folders the installer makes on the way to it); users read
; and run. The one exception is "log", where Oriel and the issuer, run by the operator, write.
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
!include "FileFunc.nsh"
!include "${ARQUIVOS}"

!define PRODUTO "Oriel"
!define EDITOR "Veltra"
!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\Oriel"
!define CHAVE_LOGON "Software\Microsoft\Windows\CurrentVersion\Run"
!define DESINSTALADOR "Desinstalar.exe"

Name "${PRODUTO} ${VERSAO}"
OutFile "${SAIDA}"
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

; Rights in Windows' SDDL text. The folder: owned by Administrators, its own list (nothing inherited
; from the drive, where every user may create and change), full control for SYSTEM and
; Administrators, read and run (0x1200a9) for Users, passed on to everything inside.
!define DIREITOS_PASTA "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"
!define INFORMA_DONO_E_LISTA_PROPRIA 0x80000005  ; owner, access list, not inherited
; The log folder adds to what it inherits: Users may create files in it (0x1200ab, without deleting
; or renaming the folder itself) and change the files and folders inside (0x1301bf).
!define DIREITOS_LOG "D:(A;;0x1200ab;;;BU)(A;OICIIO;0x1301bf;;;BU)"
!define INFORMA_LISTA_HERDADA 0x20000004  ; access list, inheriting the folder's
!define SE_FILE_OBJECT 1

Var DireitosCaminho
Var DireitosSddl
Var DireitosInforma

; Gives $DireitosCaminho the owner and access list of $DireitosSddl, or ends the installation: a
; folder left open to every user would let any of them run a program as SYSTEM.
Function DefineDireitos
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "$DireitosSddl", i 1, *p .r1, p 0) i .r0 ?e'
  Pop $2
  ${If} $0 != 0
    System::Call 'advapi32::GetSecurityDescriptorOwner(p r1, *p .r3, *i .r5) i'
    System::Call 'advapi32::GetSecurityDescriptorDacl(p r1, *i .r5, *p .r4, *i .r5) i'
    System::Call 'advapi32::SetNamedSecurityInfoW(w "$DireitosCaminho", i ${SE_FILE_OBJECT}, i $DireitosInforma, p r3, p 0, p r4, p 0) i .r2'
    System::Call 'kernel32::LocalFree(p r1)'
  ${ElseIf} $2 == 0
    StrCpy $2 87  ; the text itself was refused
  ${EndIf}
  ${If} $2 != 0
    DetailPrint "Direitos de $DireitosCaminho não definidos: erro $2."
    MessageBox MB_ICONSTOP|MB_OK "Não foi possível restringir os direitos da pasta $DireitosCaminho (erro $2)." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
FunctionEnd

; Makes the installation folder with its rights before anything goes in. A folder made on the way
; gets them too: a user who could rename it could put a folder of his own in the installation's place.
Function CriaPastaRestrita
  StrCpy $R2 0
  ${GetParent} "$INSTDIR" $R0
  ${DoUntil} $R0 == ""
    ${If} ${FileExists} "$R0\*.*"
      ${ExitDo}
    ${EndIf}
    Push $R0
    IntOp $R2 $R2 + 1
    ${GetParent} "$R0" $R0
  ${Loop}
  CreateDirectory "$INSTDIR\log"
  StrCpy $DireitosSddl "${DIREITOS_PASTA}"
  StrCpy $DireitosInforma ${INFORMA_DONO_E_LISTA_PROPRIA}
  ${While} $R2 > 0
    Pop $DireitosCaminho
    Call DefineDireitos
    IntOp $R2 $R2 - 1
  ${EndWhile}
  StrCpy $DireitosCaminho "$INSTDIR"
  Call DefineDireitos
  StrCpy $DireitosCaminho "$INSTDIR\log"
  StrCpy $DireitosSddl "${DIREITOS_LOG}"
  StrCpy $DireitosInforma ${INFORMA_LISTA_HERDADA}
  Call DefineDireitos
FunctionEnd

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
  Call CriaPastaRestrita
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
