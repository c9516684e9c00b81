#pragma once

#include <memory>
#include <string>

#include "data/Util.SQLConnection.h"
#include "data/Util.WindowsRegistry.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.Implantacao.h"
#include "foundation/Util.LogArquivo.h"

// The connection to the company's Firebird database. The parameters (database path, user name,
// password) come from the first of "Caminho.ini", "Caminho.dir" and the registry key "Veltra"
// that applies, with user name and password replaced by those of "Veltra.ini" when it exists;
// stored user names and passwords are scrambled. Defaults for user name and password come from
// the deployment settings. No password or scrambled value is ever logged.
class TConexao {
 public:
  static TConexao& get();
  static TConexao& getInstance();

  // `pPastaPrograma`: where the parameter files are looked for (the executable's folder).
  TConexao(TLogArquivo& pLog, std::string pPastaPrograma, TImplantacao::Banco pPadroes,
           const Clock& pRelogio = SystemClock());
  ~TConexao();
  TConexao(const TConexao&) = delete;
  TConexao& operator=(const TConexao&) = delete;

  // The shared connection, opened; none when no database path is configured.
  TSQLConnection* getConn();
  // New opened connections that belong to the caller; none without a path.
  std::unique_ptr<TSQLConnection> CreateConnection();
  std::unique_ptr<TSQLConnection> CreateConnection(const std::string& pCaminhoBD, const std::string& pUsuarioBD,
                                                   const std::string& pSenhaBD);

  bool DefineParametrosConexaoTemp(const std::string& pCaminhoBD, const std::string& pUsuarioBD,
                                   const std::string& pSenhaBD);
  bool DefineParametrosPadrao();

  // With no connection they act on the shared one.
  bool iniciaTransacao(TSQLConnection* pConexao = nullptr);
  bool confirmaTransacao(TSQLConnection* pConexao = nullptr);
  bool cancelaTransacao(TSQLConnection* pConexao = nullptr);

  TDateTime DataServidor();
  // "HH:NN:SS".
  std::string HoraServidor();
  // Distinct client addresses among the database's current attachments.
  int QuantidadeUsuariosConectados();

  bool VerificaParametrosConexaoRegistroWindows(const std::string& pKeyName);
  bool AtualizaOuInsereParametrosConexaoRegistroWindows(const std::string& pKeyName, const std::string& pCaminhoBD,
                                                        const std::string& pUsuarioBD, const std::string& pSenhaBD);

  // Loads the parameters first when any of the three is empty.
  std::string CaminhoBD();
  const std::string& CaminhoBDRegistroWindows() const { return vCaminhoBDRegistroWindows; }

 private:
  void CarregaParametros();
  void CarregaDeCaminhoIni(const std::string& pArquivo);
  std::unique_ptr<TSQLConnection> NovaConexao(const std::string& pCaminhoBD, const std::string& pUsuarioBD,
                                              const std::string& pSenhaBD) const;
  void AbreOuFalha(TSQLConnection& pConexao);
  // Commits or rolls back; true when there was nothing to end.
  bool TerminaTransacao(TSQLConnection* pConexao, bool pConfirma);
  TSQLConnection& ConexaoDaTransacao(TSQLConnection* pConexao, const std::string& pFalha);
  std::string Decripta(const std::string& pValor) const;

  TLogArquivo& vLog;
  std::string vPastaPrograma;
  TImplantacao::Banco vPadroes;
  const Clock& vRelogio;
  const TWindowsRegistryUtil vRegistro{};

  std::unique_ptr<TSQLConnection> vConexao;
  TTransactionDesc vTransaction;
  std::string vCaminhoBD;
  std::string vUsuarioBD;
  std::string vSenhaBD;
  std::string vCaminhoBDRegistroWindows;
  std::string vUsuarioBDRegistroWindows;
  std::string vSenhaBDRegistroWindows;
};
