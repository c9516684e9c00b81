; Windows installer of Oriel, Kindler and ConfiguraBanco, built by the build's OrielSetup target
; with Debian's makensis. NSIS rather than an MSI: Kindler registers its service itself (its
; /INSTALL switch), a plain program step here, where an MSI would need a deferred custom action that
; wixl hardly supports; one script makes both the installer and its uninstaller.
;
; Installs into the issuer's folder chosen at install time (silently: /S /D=folder), registers
; Kindler's service, starts Oriel at every logon, and leaves an uninstaller that removes the service
; and the installed files but keeps settings (Oriel.ini, Implantacao.ini) and logs.
;
; The service account, LocalService, runs Kindler's service (which starts fiscald.exe from this
; folder) and the update service (one update cycle of Oriel.exe --atualizar, on demand and hourly):
; it alone may change what the folder holds. The operators who run Oriel are the local group
; VeltraNFCe: they read and run the folder, edit Oriel.ini, write their own logs in the log folder
; and may start the two services; nobody else may even read it, since Implantacao.ini carries
; credentials. What administrators run (the uninstaller, ConfiguraBanco) lives in a folder of
; their own under Program Files.
;
; Defined by the build: VERSAO, SAIDA (the installer's file), ARQUIVOS (the generated list of files),
; IMPLANTACAO (the template of Implantacao.ini), CONFIGURABANCO (ConfiguraBanco.exe).
; On the command line: /BANCO=<service> names the database's service Kindler's service waits for
; (default postgresql-9.4).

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
!define PASTA_ADMINISTRACAO "$PROGRAMFILES64\Veltra NFC-e"
!define BANCO_PADRAO "postgresql-9.4"
!define SERVICO_EMISSOR "VeltraNFCeStarter"
!define SERVICO_ATUALIZACAO "VeltraNFCeAtualizacao"
!define TAREFA_ATUALIZACAO "Veltra NFC-e Atualizacao"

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

!define GRUPO "VeltraNFCe"
!define CONTA_SERVICO "NT AUTHORITY\LocalService"

; Rights in Windows' SDDL text, each with its own list (nothing inherited from the drive, where
; every user may create and change) and owned by Administrators, who have full control with SYSTEM.
; A folder made on the way to the installation: users read and run (0x1200a9), to reach it.
!define DIREITOS_CAMINHO "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"
; The installation folder while the installer writes it and runs Kindler.exe from it: nobody else
; may change it, so nobody can swap a program between its writing and its run as administrator.
!define DIREITOS_INSTALANDO "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"
; Then: LocalService (LS) may add to it and change it (0x1201bf) but not delete or rename the
; folder itself, and change everything inside (0x1301bf); the group reads and runs (0x1200a9).
!define DIREITOS_PASTA "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1201bf;;;LS)(A;OICIIO;0x1301bf;;;LS)"
; The log folder: the group may also add files and folders (0x1200af), each operator's own, which
; their creator (CO) alone of the operators may change.
!define DIREITOS_LOG "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;LS)(A;OICIIO;FA;;;CO)"
; Oriel.ini: the operators change Oriel's settings (read and write, 0x12019f), never delete it.
!define DIREITOS_CONFIGURACOES "O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1301bf;;;LS)"
; The administrators' folder: theirs and the system's alone.
!define DIREITOS_ADMINISTRACAO "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"
; The services: as Windows gives them, and the group may also start them (RP) and read their state.
!define DIREITOS_SERVICO "D:(A;;CCLCSWRPWPDTLOCRRC;;;SY)(A;;CCDCLCSWRPWPDTLOCRSDRCWDWO;;;BA)(A;;CCLCSWLOCRRC;;;IU)(A;;CCLCSWLOCRRC;;;SU)"
; Implantacao.ini: read (FR) for LocalService and the group, changed by administrators only.
; The group's entries, added to both when it exists, are those of LS.
!define DIREITOS_IMPLANTACAO "O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;LS)"
!define INFORMA_DONO_E_LISTA_PROPRIA 0x80000005  ; owner, access list, not inherited
!define SE_FILE_OBJECT 1

Var DireitosCaminho
Var DireitosSddl
Var SidGrupo
Var ServicoBanco

; Makes the operators' group, or keeps it, and puts its security identifier in $SidGrupo. Without
; the group the folder is opened to nobody: the installation goes on for administrators only and
; says how to mend that.
Function PreparaGrupo
  nsExec::ExecToLog '"$SYSDIR\net.exe" localgroup ${GRUPO} /add "/comment:Operadores do Oriel: atualizam o emissor e o Oriel"'
  Pop $0  ; an existing group is refused here and found below
  StrCpy $SidGrupo ""
  System::Alloc 68  ; SECURITY_MAX_SID_SIZE
  Pop $1
  System::Call 'advapi32::LookupAccountNameW(p 0, w "${GRUPO}", p r1, *i 68, w .r2, *i ${NSIS_MAX_STRLEN}, *i .r3) i .r0 ?e'
  Pop $4
  ; A local group (alias, 4) or a domain's (2); an account of that name is no group.
  ${If} $0 != 0
    ${If} $3 == 4
    ${OrIf} $3 == 2
      System::Call 'advapi32::ConvertSidToStringSidW(p r1, *p .r5) i .r0'
      ${If} $0 != 0
        System::Call 'kernel32::lstrcpynW(w .r6, p r5, i ${NSIS_MAX_STRLEN}) p'
        System::Call 'kernel32::LocalFree(p r5)'
        StrCpy $SidGrupo $6
      ${EndIf}
    ${EndIf}
  ${EndIf}
  System::Free $1
  ${If} $SidGrupo == ""
    DetailPrint "Grupo ${GRUPO} não encontrado (erro $4)."
    MessageBox MB_ICONEXCLAMATION|MB_OK "Não foi possível criar o grupo ${GRUPO} (erro $4): só os administradores poderão usar o Oriel nesta pasta. Crie o grupo com net localgroup ${GRUPO} /add, acrescente os operadores e instale de novo." /SD IDOK
    Return
  ${EndIf}
  ; Whoever installs is most often the shop's own account, an administrator whose Oriel starts
  ; without elevation at logon: it joins the group (from its next logon). Another administrator
  ; joining gains nothing administrators lack.
  ReadEnvStr $0 USERDOMAIN
  ReadEnvStr $1 USERNAME
  nsExec::ExecToLog '"$SYSDIR\net.exe" localgroup ${GRUPO} "$0\$1" /add'
  Pop $0  ; already a member: refused, and nothing to do
FunctionEnd

; Gives $DireitosCaminho the owner and access list of $DireitosSddl, or ends the installation: a
; folder left open to every user would let any of them run a program as the service's account, or
; as the administrator who installs.
Function DefineDireitos
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "$DireitosSddl", i 1, *p .r1, p 0) i .r0 ?e'
  Pop $2
  ${If} $0 != 0
    System::Call 'advapi32::GetSecurityDescriptorOwner(p r1, *p .r3, *i .r5) i'
    System::Call 'advapi32::GetSecurityDescriptorDacl(p r1, *i .r5, *p .r4, *i .r5) i'
    System::Call 'advapi32::SetNamedSecurityInfoW(w "$DireitosCaminho", i ${SE_FILE_OBJECT}, i ${INFORMA_DONO_E_LISTA_PROPRIA}, p r3, p 0, p r4, p 0) i .r2'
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
; gets administrators-only rights too: a user who could rename it could put a folder of his own in
; the installation's place.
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
  StrCpy $DireitosSddl "${DIREITOS_CAMINHO}"
  ${While} $R2 > 0
    Pop $DireitosCaminho
    Call DefineDireitos
    IntOp $R2 $R2 - 1
  ${EndWhile}
  StrCpy $DireitosCaminho "$INSTDIR"
  StrCpy $DireitosSddl "${DIREITOS_INSTALANDO}"
  Call DefineDireitos
FunctionEnd

; Once installed, the folder is opened to the issuer's account and the operators, and
; Implantacao.ini, new or kept, gets rights of its own: its credentials are read, never changed,
; by them.
Function AbrePastaAosOperadores
  StrCpy $DireitosCaminho "$INSTDIR"
  StrCpy $DireitosSddl "${DIREITOS_PASTA}"
  ${If} $SidGrupo != ""
    StrCpy $DireitosSddl "$DireitosSddl(A;OICI;0x1200a9;;;$SidGrupo)"
  ${EndIf}
  Call DefineDireitos
  StrCpy $DireitosCaminho "$INSTDIR\log"
  StrCpy $DireitosSddl "${DIREITOS_LOG}"
  ${If} $SidGrupo != ""
    StrCpy $DireitosSddl "$DireitosSddl(A;;0x1200af;;;$SidGrupo)"
  ${EndIf}
  Call DefineDireitos
  StrCpy $DireitosCaminho "$INSTDIR\Oriel.ini"
  StrCpy $DireitosSddl "${DIREITOS_CONFIGURACOES}"
  ${If} $SidGrupo != ""
    StrCpy $DireitosSddl "$DireitosSddl(A;;0x12019f;;;$SidGrupo)"
  ${EndIf}
  Call DefineDireitos
  StrCpy $DireitosCaminho "$INSTDIR\Implantacao.ini"
  StrCpy $DireitosSddl "${DIREITOS_IMPLANTACAO}"
  ${If} $SidGrupo != ""
    StrCpy $DireitosSddl "$DireitosSddl(A;;FR;;;$SidGrupo)"
  ${EndIf}
  Call DefineDireitos
FunctionEnd

!macro Instala Pasta Origem Nome
  SetOutPath "$INSTDIR\${Pasta}"
  File "/oname=${Nome}" "${Origem}"
!macroend

; Stops and removes the services and the update's hourly task with the system's own programs: a
; program of the installation folder, which the service account may replace, never runs as
; administrator.
!macro RemoveServicos
  nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Delete /F /TN "${TAREFA_ATUALIZACAO}"'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\sc.exe" stop ${SERVICO_ATUALIZACAO}'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\sc.exe" delete ${SERVICO_ATUALIZACAO}'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\sc.exe" stop ${SERVICO_EMISSOR}'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\sc.exe" delete ${SERVICO_EMISSOR}'
  Pop $0
!macroend

; Lets the group start the service $0 (and read its state), besides what Windows gives.
Function PermiteIniciarAoGrupo
  ${If} $SidGrupo == ""
    Return
  ${EndIf}
  nsExec::ExecToLog '"$SYSDIR\sc.exe" sdset $0 "${DIREITOS_SERVICO}(A;;CCLCSWRPLOCRRC;;;$SidGrupo)"'
  Pop $1
  ${If} $1 != 0
    DetailPrint "Direitos do serviço $0 não definidos: código $1."
    MessageBox MB_ICONEXCLAMATION|MB_OK "Não foi possível permitir ao grupo ${GRUPO} iniciar o serviço $0 (código $1)." /SD IDOK
  ${EndIf}
FunctionEnd

; The update service runs one update cycle as the service account when started: by an operator's
; Oriel, and every hour by the task scheduler.
Function InstalaServicoAtualizacao
  nsExec::ExecToLog '"$SYSDIR\sc.exe" create ${SERVICO_ATUALIZACAO} binPath= "\"$INSTDIR\Oriel.exe\" --atualizar" start= demand obj= "${CONTA_SERVICO}" DisplayName= "Veltra NFC-e Atualizacao"'
  Pop $0
  ${If} $0 != 0
    DetailPrint "sc.exe create ${SERVICO_ATUALIZACAO} terminou com o código $0."
    MessageBox MB_ICONSTOP|MB_OK "Não foi possível registrar o serviço ${SERVICO_ATUALIZACAO} (código $0)." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Create /F /TN "${TAREFA_ATUALIZACAO}" /SC HOURLY /RU SYSTEM /TR "$SYSDIR\sc.exe start ${SERVICO_ATUALIZACAO}"'
  Pop $0
  ${If} $0 != 0
    DetailPrint "schtasks.exe /Create terminou com o código $0: a atualização não roda de hora em hora."
  ${EndIf}
FunctionEnd

; Kindler's service requires the database's: one that is not installed would keep it from ever
; starting, so Kindler leaves the dependency out, and the installer says so.
Function ConfereServicoBanco
  ClearErrors
  ReadRegDWORD $0 HKLM "SYSTEM\CurrentControlSet\Services\$ServicoBanco" "Type"
  ${If} ${Errors}
    DetailPrint "O serviço do banco de dados $ServicoBanco não está instalado."
    MessageBox MB_ICONEXCLAMATION|MB_OK "O serviço do banco de dados $ServicoBanco não está instalado: o serviço ${SERVICO_EMISSOR} será instalado sem depender dele." /SD IDOK
  ${EndIf}
FunctionEnd

!macro Remove Pasta Origem Nome
  Delete "$INSTDIR\${Pasta}\${Nome}"
!macroend

Function .onInit
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "O ${PRODUTO} precisa do Windows de 64 bits." /SD IDOK
    Abort
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/BANCO=" $ServicoBanco
  ${If} ${Errors}
  ${OrIf} $ServicoBanco == ""
    StrCpy $ServicoBanco "${BANCO_PADRAO}"
  ${EndIf}
FunctionEnd

; The uninstaller lives in the administrators' folder: the installation's comes from the registry.
Function un.onInit
  SetRegView 64
  ReadRegStr $INSTDIR HKLM "${CHAVE_DESINSTALAR}" "InstallLocation"
  ${If} $INSTDIR == ""
    MessageBox MB_ICONSTOP|MB_OK "A instalação do ${PRODUTO} não foi encontrada." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Section "Instalar"
  !insertmacro EncerraOriel
  Call PreparaGrupo
  Call CriaPastaRestrita
  ; Kindler.exe, run below as administrator, is written from this installer before it runs.
  !insertmacro ArquivosInstalados Instala
  SetOutPath "$INSTDIR"
  ; The installation's credentials are filled in by whoever installs; a reinstall keeps them.
  ${IfNot} ${FileExists} "$INSTDIR\Implantacao.ini"
    File "/oname=Implantacao.ini" "${IMPLANTACAO}"
  ${EndIf}
  ; Oriel's settings, which the operators edit: an empty file keeps every default.
  ${IfNot} ${FileExists} "$INSTDIR\Oriel.ini"
    FileOpen $0 "$INSTDIR\Oriel.ini" w
    FileClose $0
  ${EndIf}
  ; An earlier installation kept these in the installation folder.
  Delete "$INSTDIR\${DESINSTALADOR}"
  Delete "$INSTDIR\ConfiguraBanco.exe"
  CreateDirectory "${PASTA_ADMINISTRACAO}"
  StrCpy $DireitosCaminho "${PASTA_ADMINISTRACAO}"
  StrCpy $DireitosSddl "${DIREITOS_ADMINISTRACAO}"
  Call DefineDireitos
  SetOutPath "${PASTA_ADMINISTRACAO}"
  File "/oname=ConfiguraBanco.exe" "${CONFIGURABANCO}"
  WriteUninstaller "${PASTA_ADMINISTRACAO}\${DESINSTALADOR}"
  SetOutPath "$INSTDIR"

  ; Services left by an earlier installation may point at another folder: they are registered anew.
  !insertmacro RemoveServicos
  Call ConfereServicoBanco
  nsExec::ExecToLog '"$INSTDIR\Kindler.exe" /INSTALL /SILENT "-database=$ServicoBanco" "-user=${CONTA_SERVICO}"'
  Pop $0
  ${If} $0 != 0
    DetailPrint "Kindler.exe /INSTALL terminou com o código $0."
    MessageBox MB_ICONSTOP|MB_OK "Não foi possível registrar o serviço VeltraNFCeStarter (código $0)." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  Call InstalaServicoAtualizacao
  StrCpy $0 ${SERVICO_EMISSOR}
  Call PermiteIniciarAoGrupo
  StrCpy $0 ${SERVICO_ATUALIZACAO}
  Call PermiteIniciarAoGrupo
  Call AbrePastaAosOperadores

  WriteRegStr HKLM "${CHAVE_LOGON}" "${PRODUTO}" '"$INSTDIR\Oriel.exe"'

  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayName" "${PRODUTO} - Monitor do Veltra NFC-e"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "Publisher" "${EDITOR}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayIcon" '"$INSTDIR\Oriel.exe"'
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "UninstallString" '"${PASTA_ADMINISTRACAO}\${DESINSTALADOR}"'
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "QuietUninstallString" '"${PASTA_ADMINISTRACAO}\${DESINSTALADOR}" /S'
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !insertmacro EncerraOriel
  !insertmacro RemoveServicos
  ${If} $0 != 0
    DetailPrint "sc.exe delete VeltraNFCeStarter terminou com o código $0."
  ${EndIf}
  DeleteRegValue HKLM "${CHAVE_LOGON}" "${PRODUTO}"

  ; Only what the installer put here: Oriel.ini, Implantacao.ini, the logs and the issuer stay, and
  ; the group VeltraNFCe, named in their rights.
  !insertmacro ArquivosInstalados Remove
  Delete "${PASTA_ADMINISTRACAO}\ConfiguraBanco.exe"
  Delete "${PASTA_ADMINISTRACAO}\${DESINSTALADOR}"
  RMDir "${PASTA_ADMINISTRACAO}"
  RMDir "$INSTDIR\platforms"
  RMDir "$INSTDIR\styles"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${CHAVE_DESINSTALAR}"
SectionEnd
