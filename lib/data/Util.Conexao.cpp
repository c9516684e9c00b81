/*
 * Finds the database path, user and password, opens connections with them, and runs transactions
 * and server queries. CarregaParametros fills the three parameters from files in the program
 * folder or from the registry. CreateConnection hands a new open connection to its caller, while
 * getConn keeps one in vConexao and reopens it when it is closed. Transactions use the connection
 * passed in or else the cached one; the server queries use the cached one.
 */
#include "data/Util.Conexao.h"

#include <filesystem>
#include <optional>

#include "data/Util.Criptografia.h"
#include "foundation/Util.Utf8.h"
#include "platform/Platform.Files.h"
#include "platform/Platform.Ini.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr const char* kChaveRegistro = "Veltra";
constexpr const char* kFalhaComunicacao = "Ocorreu um erro ao ao tentar comunicar com o banco de dados.";
constexpr const char* kFormatoHora = "hh:nn:ss";

// The first line of a text file, without its line break.
std::string PrimeiraLinha(const std::filesystem::path& arquivo) {
  // Anything but a regular file, a folder included, becomes nullopt without being read and raises
  // below.
  const std::optional<std::string> conteudo =
      std::filesystem::is_regular_file(arquivo) ? platform::ReadFileContent(arquivo) : std::nullopt;
  if (!conteudo) throw Exception("Não é possível abrir o arquivo \"" + platform::Utf8FromPath(arquivo) + "\".");
  std::string linha = conteudo->substr(0, conteudo->find('\n'));
  // Cutting at '\n' leaves the '\r' of a Windows line ending, which would otherwise become part of
  // the path.
  if (!linha.empty() && linha.back() == '\r') linha.pop_back();
  return linha;
}

}  // namespace

TConexao::TConexao(TLogArquivo& pLog, std::string pPastaPrograma, TImplantacao::Banco pPadroes, const Clock& pRelogio)
    : vLog(pLog), vPastaPrograma(std::move(pPastaPrograma)), vPadroes(std::move(pPadroes)), vRelogio(pRelogio) {}

TConexao::~TConexao() = default;

std::string TConexao::Decripta(const std::string& pValor) const { return TCriptografia().decriptaString(pValor); }

// Parameters ------------------------------------------------------------------------------------

void TConexao::CarregaDeCaminhoIni(const std::string& pArquivo) {
  const platform::IniFile ini(platform::PathFromUtf8(pArquivo));
  // Sets all three parameters from one section, so values of two sections are not mixed.
  auto leSecao = [&](const char* secao) {
    vCaminhoBD = ini.ReadString(secao, "Caminho", "");
    vUsuarioBD = ini.ReadString(secao, "Usuario", "");
    vSenhaBD = ini.ReadString(secao, "Senha", "");
  };
  leSecao("DATABASENF");
  // The second section is read only when the first gives nothing at all. A DATABASENF with just
  // Caminho is kept, and CreateConnection later fills in the default user and password.
  if (vCaminhoBD.empty() && vUsuarioBD.empty() && vSenhaBD.empty()) leSecao("DATABASEESTOQUE");
  // User and password are stored scrambled, the path as plain text.
  if (!vUsuarioBD.empty()) vUsuarioBD = Decripta(vUsuarioBD);
  if (!vSenhaBD.empty()) vSenhaBD = Decripta(vSenhaBD);
}

// Uses the first source found: Caminho.ini, then Caminho.dir, then the registry. A file that
// exists wins even if its values are empty. With no source the path stays empty, which
// CreateConnection answers with nullptr. Failures leave here as one exception that carries the
// cause.
void TConexao::CarregaParametros() {
  vCaminhoBD.clear();
  vUsuarioBD.clear();
  vSenhaBD.clear();
  vLog.Debug(this, "CarregaParametros");
  try {
    std::string pasta = vPastaPrograma;
    vLog.Debug(this, "Caminho atual: " + pasta);
    // Both separators are accepted, so a folder ending in '\' is not given a second one.
    if (pasta.empty() || (pasta.back() != '/' && pasta.back() != '\\')) pasta += '/';

    if (std::filesystem::exists(platform::PathFromUtf8(pasta + "Caminho.ini"))) {
      vLog.Debug(this, "Carregando parâmetros de conexão via Caminho.ini");
      CarregaDeCaminhoIni(pasta + "Caminho.ini");
    } else if (std::filesystem::exists(platform::PathFromUtf8(pasta + "Caminho.dir"))) {
      vLog.Debug(this, "Carregando parâmetros de conexão via Caminho.dir");
      vCaminhoBD = PrimeiraLinha(platform::PathFromUtf8(pasta + "Caminho.dir"));
      // Caminho.dir holds only the path, so the credentials come from the defaults.
      vUsuarioBD = vPadroes.UsuarioPadrao;
      vSenhaBD = vPadroes.SenhaPadrao;
    } else if (VerificaParametrosConexaoRegistroWindows(kChaveRegistro)) {
      vLog.Debug(this, "Carregando parâmetros de conexão via Registro do Windows");
      // The check in the condition above has just filled these three registry fields; they are
      // meaningful only because it returned true.
      vCaminhoBD = vCaminhoBDRegistroWindows;
      vUsuarioBD = vUsuarioBDRegistroWindows;
      vSenhaBD = vSenhaBDRegistroWindows;
    }

    // This stands outside the chain, so it replaces user and password whatever source gave the
    // path. A value missing here becomes the default, not the one loaded before: a user from
    // Caminho.ini is lost if Veltra.ini has no Usuario.
    if (std::filesystem::exists(platform::PathFromUtf8(pasta + "Veltra.ini"))) {
      vLog.Debug(this, "Carregando parâmetros de conexão via Veltra.ini");
      const platform::IniFile ini(platform::PathFromUtf8(pasta + "Veltra.ini"));
      const std::string usuario = ini.ReadString("Conexao", "Usuario", "");
      const std::string senha = ini.ReadString("Conexao", "Senha", "");
      vUsuarioBD = usuario.empty() ? vPadroes.UsuarioPadrao : Decripta(usuario);
      vSenhaBD = senha.empty() ? vPadroes.SenhaPadrao : Decripta(senha);
    }
  } catch (const std::exception& erro) {
    throw Exception(std::string("Não foi possível conectar ao banco de dados. ") + "\r\n" + erro.what());
  }
}

std::string TConexao::CaminhoBD() {
  // One empty parameter is enough to load all three again, so a source that leaves the user empty
  // is read again on each call.
  if (vCaminhoBD.empty() || vUsuarioBD.empty() || vSenhaBD.empty()) CarregaParametros();
  return vCaminhoBD;
}

// Connections -----------------------------------------------------------------------------------

std::unique_ptr<TSQLConnection> TConexao::NovaConexao(const std::string& pCaminhoBD, const std::string& pUsuarioBD,
                                                      const std::string& pSenhaBD) const {
  // The connection is only configured here; the callers open it through AbreOuFalha, which logs
  // and rewords a failure.
  auto conexao = std::make_unique<TSQLConnection>();
  conexao->LoginPrompt = false;
  conexao->KeepConnection = true;
  conexao->SetParam("SQLDialect", "1");
  conexao->SetParam("Database", pCaminhoBD);
  conexao->SetParam("User_Name", pUsuarioBD);
  conexao->SetParam("Password", pSenhaBD);
  conexao->SetParam("ServerCharSet", "WIN1252");
  conexao->SetParam("WaitOnLocks", "True");
  return conexao;
}

void TConexao::AbreOuFalha(TSQLConnection& pConexao) {
  try {
    pConexao.Open();
  } catch (const std::exception& erro) {
    const std::string mensagem = std::string(kFalhaComunicacao) + "\r\n" + "Motivo: " + erro.what();
    vLog.Erro(this, mensagem);
    throw Exception(mensagem);
  }
}

// Gives nullptr for an empty path, otherwise an open connection owned by the caller. An empty user
// or password is replaced by its default. If opening fails, the exception passes through and the
// unique_ptr frees the connection.
std::unique_ptr<TSQLConnection> TConexao::CreateConnection(const std::string& pCaminhoBD, const std::string& pUsuarioBD,
                                                           const std::string& pSenhaBD) {
  if (pCaminhoBD.empty()) return nullptr;
  auto conexao = NovaConexao(pCaminhoBD, pUsuarioBD.empty() ? vPadroes.UsuarioPadrao : pUsuarioBD,
                             pSenhaBD.empty() ? vPadroes.SenhaPadrao : pSenhaBD);
  AbreOuFalha(*conexao);
  return conexao;
}

// The result is not stored in vConexao: each call gives a separate connection, independent of
// getConn.
std::unique_ptr<TSQLConnection> TConexao::CreateConnection() {
  if (vCaminhoBD.empty() || vUsuarioBD.empty() || vSenhaBD.empty()) CarregaParametros();
  return CreateConnection(vCaminhoBD, vUsuarioBD, vSenhaBD);
}

// Returns a pointer still owned by this object; do not delete it, nor keep it across
// DefineParametrosPadrao, which destroys the connection. It is null when no path is configured,
// and the next call then loads the parameters again.
TSQLConnection* TConexao::getConn() {
  if (!vConexao) {
    CarregaParametros();
    vConexao = CreateConnection(vCaminhoBD, vUsuarioBD, vSenhaBD);
  } else if (!vConexao->Connected()) {
    // A failure here reaches the caller as raised by Open, without the log entry and message of
    // AbreOuFalha.
    vConexao->Open();
  }
  return vConexao.get();
}

// Points the cached connection at another database. The object is reused, so pointers already
// given out by getConn stay valid but now reach the new database. If opening fails this raises,
// yet the new parameters remain and the next getConn tries them again.
bool TConexao::DefineParametrosConexaoTemp(const std::string& pCaminhoBD, const std::string& pUsuarioBD,
                                           const std::string& pSenhaBD) {
  if (!vConexao) {
    vConexao = NovaConexao(pCaminhoBD, pUsuarioBD, pSenhaBD);
  } else if (vConexao->Connected()) {
    // Closed before the parameters change, because they serve the next Open and not a session
    // already running.
    vConexao->Close();
  }
  vCaminhoBD = pCaminhoBD;
  vUsuarioBD = pUsuarioBD;
  vSenhaBD = pSenhaBD;
  vConexao->SetParam("Database", pCaminhoBD);
  vConexao->SetParam("User_Name", pUsuarioBD);
  vConexao->SetParam("Password", pSenhaBD);
  AbreOuFalha(*vConexao);
  return true;
}

bool TConexao::DefineParametrosPadrao() {
  // With the cached connection gone, getConn takes its first-use branch, which reloads the
  // parameters and so drops those set by DefineParametrosConexaoTemp.
  vConexao.reset();
  getConn();
  return true;
}

// Transactions ----------------------------------------------------------------------------------

TSQLConnection& TConexao::ConexaoDaTransacao(TSQLConnection* pConexao, const std::string& pFalha) {
  if (pConexao) return *pConexao;
  if (!vConexao) throw Exception(pFalha + "\r\n" + "Nenhum banco de dados configurado.");
  return *vConexao;
}

bool TConexao::iniciaTransacao(TSQLConnection* pConexao) {
  const std::string falha = "Não foi possível iniciar a transação. ";
  // Creates or reopens the cached connection before ConexaoDaTransacao may pick it; its errors are
  // not reworded by the catch below.
  getConn();
  TSQLConnection& conexao = ConexaoDaTransacao(pConexao, falha);
  // Transactions do not nest. An inner call joins the running one, and the first confirm or cancel
  // ends it for the outer caller too.
  if (conexao.InTransaction()) return true;
  vTransaction = TTransactionDesc{1, TTransIsolationLevel::xilREADCOMMITTED};
  try {
    conexao.StartTransaction(vTransaction);
  } catch (const std::exception& erro) {
    throw Exception(falha + "\r\n" + erro.what());
  }
  return true;
}

bool TConexao::TerminaTransacao(TSQLConnection* pConexao, bool pConfirma) {
  TSQLConnection* conexao = pConexao ? pConexao : vConexao.get();
  // Having nothing to end counts as success, so cancelling after a commit does no harm. No
  // connection is opened for this.
  if (!conexao || !conexao->InTransaction()) return true;
  vTransaction = TTransactionDesc{1, TTransIsolationLevel::xilREADCOMMITTED};
  try {
    pConfirma ? conexao->Commit(vTransaction) : conexao->Rollback(vTransaction);
  } catch (const std::exception& erro) {
    throw Exception(std::string(pConfirma ? "Não foi possível confirmar a transação. "
                                          : "Não foi possível cancelar a transação. ") +
                    "\r\n" + erro.what());
  }
  return true;
}

bool TConexao::confirmaTransacao(TSQLConnection* pConexao) { return TerminaTransacao(pConexao, true); }

bool TConexao::cancelaTransacao(TSQLConnection* pConexao) { return TerminaTransacao(pConexao, false); }

// Server queries --------------------------------------------------------------------------------

namespace {

// Turns the null that getConn gives without a configured path into an exception, before the query
// dereferences it.
TSQLConnection& Conectada(TSQLConnection* pConexao) {
  if (!pConexao) throw EDatabaseError("Não há conexão com o banco de dados: nenhum banco de dados configurado.");
  return *pConexao;
}

}  // namespace

TDateTime TConexao::DataServidor() {
  // The local date serves only when the query returns no row; a failed connection or query raises
  // instead.
  TDateTime resultado = vRelogio.Today();
  const auto linhas = Conectada(getConn()).Consulta("  SELECT CAST('NOW' AS DATE) AS DATA FROM RDB$DATABASE");
  if (!linhas.empty()) resultado = linhas.front().FieldByName("DATA").AsDateTime();
  return resultado;
}

std::string TConexao::HoraServidor() {
  std::string resultado = FormatDateTime(kFormatoHora, vRelogio.Now());
  const auto linhas = Conectada(getConn()).Consulta("  SELECT cast('now' as Timestamp) as Data FROM rdb$database");
  if (!linhas.empty()) resultado = FormatDateTime(kFormatoHora, linhas.front().FieldByName("Data").AsDateTime());
  return resultado;
}

// Counts distinct remote addresses, not sessions: three sessions from one address and one from
// another give 2.
int TConexao::QuantidadeUsuariosConectados() {
  TSQLConnection& conexao = Conectada(getConn());
  // Firebird keeps the monitoring tables as a snapshot within a transaction, so a new session is
  // opened to see current data. Do not call this with work pending on the cached connection, since
  // closing it ends that transaction.
  conexao.Close();
  conexao.Open();
  return static_cast<int>(
      conexao.Consulta("SELECT MON$REMOTE_ADDRESS as IP, COUNT(*) FROM MON$ATTACHMENTS GROUP BY 1").size());
}

// Registry --------------------------------------------------------------------------------------

bool TConexao::VerificaParametrosConexaoRegistroWindows(const std::string& pKeyName) {
  vLog.Debug(this, "Verificando parâmetros de conexão no Registro do Windows para a chave: " + pKeyName);
  try {
    // The path is the one value that must exist; a missing user or password falls back to its
    // default.
    if (!vRegistro.KeyExists(pKeyName) || !vRegistro.ValueExists(pKeyName, "CaminhoBD")) return false;
    vCaminhoBDRegistroWindows = vRegistro.ReadString(pKeyName, "CaminhoBD");
    vUsuarioBDRegistroWindows = vRegistro.ValueExists(pKeyName, "UsuarioBD")
                                    ? Decripta(vRegistro.ReadString(pKeyName, "UsuarioBD"))
                                    : vPadroes.UsuarioPadrao;
    vSenhaBDRegistroWindows = vRegistro.ValueExists(pKeyName, "SenhaBD")
                                  ? Decripta(vRegistro.ReadString(pKeyName, "SenhaBD"))
                                  : vPadroes.SenhaPadrao;
    // Checked after the reads because a stored value can be empty or unscramble to nothing. On
    // false the fields may already be filled, so callers must go by the result.
    return !vCaminhoBDRegistroWindows.empty() && !vUsuarioBDRegistroWindows.empty() && !vSenhaBDRegistroWindows.empty();
  } catch (const std::exception& erro) {
    vLog.Erro(this, "Não foi possível verificar os parâmetros  de conexão no Registro do Windows para a chave: " +
                        pKeyName + ". Motivo: " + erro.what());
    // A registry failure counts as not found, so CarregaParametros goes on to Veltra.ini instead
    // of stopping.
    return false;
  }
}

// Creates the key if needed and writes the path as plain text, the credentials scrambled. An empty
// user or password leaves the stored one as it was, so it cannot be used to erase it. On an
// exception, values written before it remain and the result is false.
bool TConexao::AtualizaOuInsereParametrosConexaoRegistroWindows(const std::string& pKeyName,
                                                                const std::string& pCaminhoBD,
                                                                const std::string& pUsuarioBD,
                                                                const std::string& pSenhaBD) {
  vLog.Debug(this, "Atualizando ou Inserindo parâmetros de conexão no Registro do Windows para a chave: " + pKeyName);
  try {
    if (!vRegistro.KeyExists(pKeyName) && !vRegistro.CreateKey(pKeyName)) return false;
    vRegistro.WriteString(pKeyName, "CaminhoBD", pCaminhoBD);
    if (!pUsuarioBD.empty())
      vRegistro.WriteString(pKeyName, "UsuarioBD",
                            TCriptografia().encriptaString(pUsuarioBD, static_cast<int>(Utf8Length(pUsuarioBD))));
    if (!pSenhaBD.empty())
      vRegistro.WriteString(pKeyName, "SenhaBD",
                            TCriptografia().encriptaString(pSenhaBD, static_cast<int>(Utf8Length(pSenhaBD))));
    vCaminhoBDRegistroWindows = pCaminhoBD;
    return true;
  } catch (const std::exception& erro) {
    vLog.Erro(this,
              "Não foi possível atualizar ou inserir os parâmetros  de conexão no Registro do Windows para a chave: " +
                  pKeyName + "." + "\r\n" + erro.what());
    return false;
  }
}
