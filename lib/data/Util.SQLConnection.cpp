/*
 * Runs SQL on a Firebird database through the client's C functions and returns the rows as typed
 * fields. Opening is on demand: starting a transaction or running a query calls Open, which does
 * nothing while a database handle is held. A query is prepared, bound, executed and fetched in one
 * call, inside the caller's transaction or, when none is open, in one that lasts for that call.
 * SQL, text values and messages cross between the program's UTF-8 and the database's WIN1252.
 * Errors in the client's status array become EDatabaseError.
 */
#include "data/Util.SQLConnection.h"

#include <ibase.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Util.Win1252.h"
#include "foundation/Util.Conversao.h"
#include "platform/Platform.Ascii.h"

namespace {

// Days between 17 November 1858 (the database's day 0) and 30 December 1899 (ours).
constexpr double kDiasAte1899 = 15018.0;
// Times of day are counted in ten-thousandths of a second, 864,000,000 to a day, so 06:00 is
// 216,000,000 and gives 0.25.
constexpr double kFracoesPorDia = 86400.0 * ISC_TIME_SECONDS_PRECISION;
constexpr short kCharsetOctets = 1;

// fb_interpret moves the cursor past each message it writes and returns 0 after the last, so the
// loop joins the whole chain, one message to a line.
std::string MensagemDoStatus(const ISC_STATUS* status) {
  std::string mensagem;
  char linha[1024];
  const ISC_STATUS* cursor = status;
  while (fb_interpret(linha, sizeof linha, &cursor) > 0) {
    if (!mensagem.empty()) mensagem += "\r\n";
    mensagem += linha;
  }
  return Win1252ParaUtf8(mensagem);
}

// An error has 1 in the first place and a nonzero code in the second. A warning alone leaves the
// code at 0 and passes.
void Verifica(const ISC_STATUS* status) {
  if (status[0] == 1 && status[1] != 0) throw EDatabaseError(MensagemDoStatus(status));
}

// Each text item is a tag byte, a length byte and the characters without a terminator: "ana" goes
// as the tag, 3 and three letters. The value must fit a one-byte length.
void AcrescentaTexto(std::string& blocoParametros, char item, const std::string& valor) {
  blocoParametros += item;
  blocoParametros += static_cast<char>(valor.size());
  blocoParametros += valor;
}

// An XSQLDA with room for `n` columns or parameters.
struct Descritor {
  // At least one slot is allocated, because the XSQLDA structure itself contains one. sqln tells
  // the client how many slots it may fill, and the rest of the block starts zeroed.
  explicit Descritor(short n) : bytes(XSQLDA_LENGTH(n < 1 ? 1 : n)) {
    da()->version = SQLDA_VERSION1;
    da()->sqln = n < 1 ? 1 : n;
  }
  // Computed at each call, since assigning another Descritor replaces the bytes and leaves earlier
  // pointers dangling.
  XSQLDA* da() { return reinterpret_cast<XSQLDA*>(bytes.data()); }

  std::vector<char> bytes;
};

// Room for a column's value, aligned for any of its types.
std::vector<std::max_align_t> AreaAlinhada(std::size_t tamanho) {
  // The division rounds down and the extra unit covers the remainder: with 16-byte units, 10 bytes
  // take one unit and 20 take two. The area is never empty.
  return std::vector<std::max_align_t>(tamanho / sizeof(std::max_align_t) + 1);
}

// A statement handle, dropped on every path out of the query.
struct ComandoPreparado {
  isc_stmt_handle handle = 0;

  ComandoPreparado() = default;
  // A copy would drop the same handle a second time.
  ComandoPreparado(const ComandoPreparado&) = delete;
  ComandoPreparado& operator=(const ComandoPreparado&) = delete;
  ~ComandoPreparado() {
    ISC_STATUS_ARRAY ignorado;
    Libera(ignorado);
  }

  // Clearing the handle makes a second call do nothing, so Consulta can release the statement
  // itself, see the error, and still let the destructor run. Without a handle, status is not
  // written.
  void Libera(ISC_STATUS* status) {
    if (handle != 0) isc_dsql_free_statement(status, &handle, DSQL_drop);
    handle = 0;
  }
};

// The query's own transaction when the caller has none open: committed by Confirma, rolled back
// when the query ends otherwise. A transaction of the caller is left to the caller.
class TransacaoDaConsulta {
 public:
  // Whether a transaction is open has to be asked before starting one; afterwards the handle is
  // nonzero in both cases.
  TransacaoDaConsulta(TSQLConnection& conexao, isc_tr_handle& transacao)
      : vConexao(conexao), vTransacao(transacao), vPropria(!conexao.InTransaction()) {
    if (vPropria) vConexao.StartTransaction(kLeituraConfirmada);
  }
  TransacaoDaConsulta(const TransacaoDaConsulta&) = delete;
  TransacaoDaConsulta& operator=(const TransacaoDaConsulta&) = delete;
  // A successful commit zeroes the handle, which skips the rollback. If the commit fails the
  // handle remains and the transaction is rolled back here, with its status ignored because
  // another exception may be in flight.
  ~TransacaoDaConsulta() {
    ISC_STATUS_ARRAY ignorado;
    if (vPropria && vTransacao != 0) isc_rollback_transaction(ignorado, &vTransacao);
  }

  void Confirma() {
    if (vPropria) vConexao.Commit(kLeituraConfirmada);
  }

 private:
  static constexpr TTransactionDesc kLeituraConfirmada{1, TTransIsolationLevel::xilREADCOMMITTED};
  TSQLConnection& vConexao;
  // A reference to the connection's own handle, so that the zero left by a commit is seen here.
  isc_tr_handle& vTransacao;
  bool vPropria;
};

// Moves the day count to our day 0 and adds the time as a fraction: day 15020 at noon gives 15020
// - 15018 + 0.5 = 2.5, noon on 1 January 1900.
double DataHora(ISC_DATE data, ISC_TIME hora) {
  return static_cast<double>(data) - kDiasAte1899 + static_cast<double>(hora) / kFracoesPorDia;
}

TCampo LeCampo(const XSQLVAR& var) {
  std::string nome = Win1252ParaUtf8(std::string_view(var.aliasname, static_cast<std::size_t>(var.aliasname_length)));
  // The lowest bit of sqltype marks a column that may be null, and only then is the indicator
  // consulted. On -1 the data is not read.
  if ((var.sqltype & 1) && *var.sqlind == -1) return TCampo(std::move(nome), std::monostate{});
  // NUMERIC and DECIMAL arrive as integers with a negative scale: 12345 with scale -2 becomes
  // 123.45. Without a scale the value stays an exact integer.
  auto inteiro = [&](std::int64_t valor) -> TCampo::Valor {
    if (var.sqlscale >= 0) return valor;
    return static_cast<double>(valor) / std::pow(10.0, -var.sqlscale);
  };
  // The low byte of a text column's subtype is its character set. OCTETS holds raw bytes, which a
  // conversion would alter.
  auto texto = [&](const char* inicio, std::size_t tamanho) -> TCampo::Valor {
    std::string bruto(inicio, tamanho);
    return (var.sqlsubtype & 0xFF) == kCharsetOctets ? bruto : Win1252ParaUtf8(bruto);
  };
  switch (var.sqltype & ~1) {
    // Fixed-length text is taken at its full sqllen, so the blanks that pad a CHAR column stay in
    // the value.
    case SQL_TEXT:
      return TCampo(std::move(nome), texto(var.sqldata, static_cast<std::size_t>(var.sqllen)));
    // The characters follow a two-byte length; sqllen is only the maximum.
    case SQL_VARYING: {
      short tamanho = 0;
      std::memcpy(&tamanho, var.sqldata, sizeof tamanho);
      return TCampo(std::move(nome), texto(var.sqldata + 2, static_cast<std::size_t>(tamanho)));
    }
    case SQL_SHORT: {
      ISC_SHORT valor;
      std::memcpy(&valor, var.sqldata, sizeof valor);
      return TCampo(std::move(nome), inteiro(valor));
    }
    case SQL_LONG: {
      ISC_LONG valor;
      std::memcpy(&valor, var.sqldata, sizeof valor);
      return TCampo(std::move(nome), inteiro(valor));
    }
    case SQL_INT64: {
      ISC_INT64 valor;
      std::memcpy(&valor, var.sqldata, sizeof valor);
      return TCampo(std::move(nome), inteiro(valor));
    }
    case SQL_BOOLEAN:
      return TCampo(std::move(nome), static_cast<std::int64_t>(*var.sqldata != 0));
    case SQL_FLOAT: {
      float valor;
      std::memcpy(&valor, var.sqldata, sizeof valor);
      return TCampo(std::move(nome), static_cast<double>(valor));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double valor;
      std::memcpy(&valor, var.sqldata, sizeof valor);
      return TCampo(std::move(nome), valor);
    }
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP valor;
      std::memcpy(&valor, var.sqldata, sizeof valor);
      return TCampo(std::move(nome), DataHora(valor.timestamp_date, valor.timestamp_time), true);
    }
    case SQL_TYPE_DATE: {
      ISC_DATE valor;
      std::memcpy(&valor, var.sqldata, sizeof valor);
      return TCampo(std::move(nome), DataHora(valor, 0), true);
    }
    // A time alone has no day to shift, so 18:00 is simply 0.75.
    case SQL_TYPE_TIME: {
      ISC_TIME valor;
      std::memcpy(&valor, var.sqldata, sizeof valor);
      return TCampo(std::move(nome), static_cast<double>(valor) / kFracoesPorDia, true);
    }
    // Blobs and arrays, among others, end up here, and the exception abandons the whole query.
    default:
      throw EDatabaseError("A coluna \"" + nome + "\" tem um tipo que não é lido (" + std::to_string(var.sqltype & ~1) +
                           ").");
  }
}

}  // namespace

// TCampo and TLinha ---------------------------------------------------------------------------

std::string TCampo::AsString() const {
  if (const auto* texto = std::get_if<std::string>(&vValor)) return *texto;
  if (const auto* inteiro = std::get_if<std::int64_t>(&vValor)) return std::to_string(*inteiro);
  if (const auto* real = std::get_if<double>(&vValor))
    return vDataHora ? FormatDateTime("c", *real) : FloatToStr(*real);
  return "";
}

// Reals round to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
// Null gives 0.
std::int64_t TCampo::AsInteger() const {
  if (const auto* inteiro = std::get_if<std::int64_t>(&vValor)) return *inteiro;
  if (const auto* real = std::get_if<double>(&vValor)) return std::llround(*real);
  if (const auto* texto = std::get_if<std::string>(&vValor)) return StrToInt(*texto);
  return 0;
}

double TCampo::AsFloat() const {
  if (const auto* real = std::get_if<double>(&vValor)) return *real;
  if (const auto* inteiro = std::get_if<std::int64_t>(&vValor)) return static_cast<double>(*inteiro);
  if (const auto* texto = std::get_if<std::string>(&vValor)) return StrToFloat(*texto);
  return 0;
}

// Null is tested first because a null field is built without the date mark and would otherwise be
// refused. The mark is set only on fields that hold a double.
TDateTime TCampo::AsDateTime() const {
  if (IsNull()) return 0;
  if (!vDataHora) throw EDatabaseError("O campo \"" + vNome + "\" não é uma data ou hora.");
  return std::get<double>(vValor);
}

// Case is ignored and the first match wins when two columns share a name. The reference points
// into this row and is valid only while the row lives.
const TCampo& TLinha::FieldByName(const std::string& pNome) const {
  for (const auto& campo : vCampos)
    if (platform::AsciiEqualsIgnoreCase(campo.Nome(), pNome)) return campo;
  throw EDatabaseError("Campo \"" + pNome + "\" não encontrado.");
}

// TSQLConnection ----------------------------------------------------------------------------

struct TSQLConnection::Handles {
  // Zero means no handle; Connected and InTransaction are just tests of these two.
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
};

TSQLConnection::TSQLConnection() : vHandles(std::make_unique<Handles>()) {}

TSQLConnection::~TSQLConnection() {
  try {
    Close();
  } catch (const std::exception&) {
    // The handles are released by the client library whatever it reports at this point.
  }
}

std::string TSQLConnection::Param(const std::string& pNome) const {
  for (const auto& [nome, valor] : vParams)
    if (platform::AsciiEqualsIgnoreCase(nome, pNome)) return valor;
  return "";
}

// Names are unique without regard to case: setting "password" after "Password" replaces the value
// and keeps the first spelling.
void TSQLConnection::SetParam(const std::string& pNome, const std::string& pValor) {
  for (auto& [nome, valor] : vParams)
    if (platform::AsciiEqualsIgnoreCase(nome, pNome)) {
      valor = pValor;
      return;
    }
  vParams.emplace_back(pNome, pValor);
}

bool TSQLConnection::Connected() const { return vHandles->db != 0; }

void TSQLConnection::Open() {
  if (Connected()) return;
  // The names in this block travel as UTF-8 whatever the character set of the texts.
  std::string dpb = {static_cast<char>(isc_dpb_version1), static_cast<char>(isc_dpb_utf8_filename), 0};
  AcrescentaTexto(dpb, isc_dpb_user_name, Param("User_Name"));
  AcrescentaTexto(dpb, isc_dpb_password, Param("Password"));
  const std::string charset = Param("ServerCharSet");
  if (!charset.empty()) AcrescentaTexto(dpb, isc_dpb_lc_ctype, charset);
  // Consulta falls back to the same dialect, 1, when preparing; the two defaults have to agree.
  const ISC_LONG dialeto = StrToIntDef(Param("SQLDialect"), 1);
  dpb += static_cast<char>(isc_dpb_sql_dialect);
  dpb += static_cast<char>(sizeof dialeto);
  // The bytes go in machine order: on a little-endian machine, dialect 3 follows its length of 4
  // as 3, 0, 0, 0.
  dpb.append(reinterpret_cast<const char*>(&dialeto), sizeof dialeto);

  ISC_STATUS_ARRAY status;
  const std::string banco = Param("Database");
  // A name length of 0 means the name ends at its zero byte. The parameter block contains zero
  // bytes of its own, so its size is passed.
  isc_attach_database(status, 0, banco.c_str(), &vHandles->db, static_cast<short>(dpb.size()), dpb.data());
  if (status[0] == 1 && status[1] != 0) {
    // Cleared before the throw, so that Connected stays false and a later Open tries again.
    vHandles->db = 0;
    Verifica(status);
  }
}

// An open transaction is rolled back first, since the client refuses to detach with one active.
// Both handles are cleared before the check, so the object counts as disconnected even when the
// detach reports an error.
void TSQLConnection::Close() {
  if (!Connected()) return;
  ISC_STATUS_ARRAY status;
  if (vHandles->tr != 0) isc_rollback_transaction(status, &vHandles->tr);
  vHandles->tr = 0;
  isc_detach_database(status, &vHandles->db);
  vHandles->db = 0;
  Verifica(status);
}

bool TSQLConnection::InTransaction() const { return vHandles->tr != 0; }

void TSQLConnection::StartTransaction(const TTransactionDesc& pDesc) {
  Open();
  // Waiting is the default: only the value "False", in any case, makes a lock conflict fail at
  // once.
  const bool esperaBloqueios = !platform::AsciiEqualsIgnoreCase(Param("WaitOnLocks"), "False");
  std::string tpb = {static_cast<char>(isc_tpb_version3), static_cast<char>(isc_tpb_write)};
  if (pDesc.IsolationLevel == TTransIsolationLevel::xilREADCOMMITTED) {
    tpb += static_cast<char>(isc_tpb_read_committed);
    // Reads the latest committed version of a record even while another transaction has a newer
    // one pending.
    tpb += static_cast<char>(isc_tpb_rec_version);
  } else {
    // Every other isolation level becomes a snapshot of the database as it was when the
    // transaction started.
    tpb += static_cast<char>(isc_tpb_concurrency);
  }
  tpb += static_cast<char>(esperaBloqueios ? isc_tpb_wait : isc_tpb_nowait);
  ISC_STATUS_ARRAY status;
  isc_start_transaction(status, &vHandles->tr, 1, &vHandles->db, static_cast<unsigned short>(tpb.size()), tpb.data());
  if (status[0] == 1 && status[1] != 0) vHandles->tr = 0;
  Verifica(status);
}

// Success zeroes the handle and ends InTransaction; after a failure the handle stays and can still
// be rolled back. The descriptor is not consulted, as a connection has a single transaction.
void TSQLConnection::Commit(const TTransactionDesc&) {
  ISC_STATUS_ARRAY status;
  isc_commit_transaction(status, &vHandles->tr);
  Verifica(status);
}

void TSQLConnection::Rollback(const TTransactionDesc&) {
  ISC_STATUS_ARRAY status;
  isc_rollback_transaction(status, &vHandles->tr);
  Verifica(status);
}

void TSQLConnection::Executa(const std::string& pSQL, const std::vector<TParametro>& pParametros) {
  Consulta(pSQL, pParametros);
}

std::vector<TLinha> TSQLConnection::Consulta(const std::string& pSQL, const std::vector<TParametro>& pParametros) {
  Open();
  // Declared before the statement and therefore destroyed after it: on an exception the statement
  // is dropped first, then the transaction is rolled back.
  TransacaoDaConsulta transacao(*this, vHandles->tr);
  ISC_STATUS_ARRAY status;
  ComandoPreparado comando;
  std::vector<TLinha> linhas;
  isc_dsql_allocate_statement(status, &vHandles->db, &comando.handle);
  Verifica(status);
  const unsigned short dialeto = static_cast<unsigned short>(StrToIntDef(Param("SQLDialect"), 1));
  Descritor saida(32);
  const std::string sql = Utf8ParaWin1252(pSQL);
  isc_dsql_prepare(status, &vHandles->tr, &comando.handle, 0, sql.c_str(), dialeto, saida.da());
  Verifica(status);
  // The client reports the full column count even when the slots run out. With 40 columns sqld is
  // 40 against 32 slots, so a descriptor of 40 is made and described again.
  if (saida.da()->sqld > saida.da()->sqln) {
    saida = Descritor(saida.da()->sqld);
    isc_dsql_describe(status, &comando.handle, SQLDA_VERSION1, saida.da());
    Verifica(status);
  }

  // Parameters, bound in the types of our values; the database converts them.
  Descritor entrada(static_cast<short>(pParametros.size()));
  // The client reports how many parameters the command has, and the count is compared before the
  // loop below relies on the described slots.
  isc_dsql_describe_bind(status, &comando.handle, SQLDA_VERSION1, entrada.da());
  Verifica(status);
  if (entrada.da()->sqld != static_cast<short>(pParametros.size()))
    throw EDatabaseError("O comando espera " + std::to_string(entrada.da()->sqld) + " parâmetro(s) e recebeu " +
                         std::to_string(pParametros.size()) + ".");
  // These own the values that the descriptor only points to. They get their full size now, because
  // growing would move the values, and they must last until the execute.
  std::vector<std::string> textos(pParametros.size());
  std::vector<ISC_INT64> inteiros(pParametros.size());
  std::vector<double> reais(pParametros.size());
  std::vector<short> nulos(pParametros.size());
  for (std::size_t i = 0; i < pParametros.size(); ++i) {
    XSQLVAR& var = entrada.da()->sqlvar[i];
    // Kept before sqltype is overwritten with the type of our value.
    const short tipoDescrito = static_cast<short>(var.sqltype & ~1);
    var.sqlind = &nulos[i];
    // Our values are unscaled; with the described scale of -2 left in place, an integer 5 would be
    // taken as 0.05.
    var.sqlscale = 0;
    if (const auto* texto = std::get_if<std::string>(&pParametros[i])) {
      textos[i] = Utf8ParaWin1252(*texto);
      var.sqltype = SQL_TEXT + 1;
      // For a text parameter the described subtype, its character set, is kept. For other types it
      // means something else and does not apply to the text sent.
      if (tipoDescrito != SQL_TEXT && tipoDescrito != SQL_VARYING) var.sqlsubtype = 0;
      var.sqldata = textos[i].data();
      var.sqllen = static_cast<ISC_SHORT>(textos[i].size());
    } else if (const auto* inteiro = std::get_if<std::int64_t>(&pParametros[i])) {
      inteiros[i] = *inteiro;
      var.sqltype = SQL_INT64 + 1;
      var.sqlsubtype = 0;
      var.sqldata = reinterpret_cast<char*>(&inteiros[i]);
      var.sqllen = sizeof(ISC_INT64);
    } else if (const auto* real = std::get_if<double>(&pParametros[i])) {
      reais[i] = *real;
      var.sqltype = SQL_DOUBLE + 1;
      var.sqlsubtype = 0;
      var.sqldata = reinterpret_cast<char*>(&reais[i]);
      var.sqllen = sizeof(double);
    } else {
      // The indicator alone makes the value null; the empty text just gives sqldata a valid
      // address.
      nulos[i] = -1;
      var.sqltype = SQL_TEXT + 1;
      var.sqldata = textos[i].data();
      var.sqllen = 0;
    }
  }

  // Taken only now, because the descriptor may have been replaced above.
  XSQLDA* colunas = saida.da();
  std::vector<std::vector<std::max_align_t>> areas(static_cast<std::size_t>(colunas->sqld));
  std::vector<short> indicadores(static_cast<std::size_t>(colunas->sqld));
  for (short i = 0; i < colunas->sqld; ++i) {
    XSQLVAR& var = colunas->sqlvar[i];
    // sqllen leaves out the length prefix of a VARYING column, so a 30-byte one needs 32.
    areas[static_cast<std::size_t>(i)] = AreaAlinhada(static_cast<std::size_t>(var.sqllen) + sizeof(short));
    var.sqldata = reinterpret_cast<char*>(areas[static_cast<std::size_t>(i)].data());
    var.sqlind = &indicadores[static_cast<std::size_t>(i)];
  }

  isc_dsql_execute(status, &vHandles->tr, &comando.handle, SQLDA_VERSION1,
                   pParametros.empty() ? nullptr : entrada.da());
  Verifica(status);
  // A command without result columns, such as a plain INSERT, has nothing to fetch.
  if (colunas->sqld > 0) {
    constexpr ISC_STATUS kFimDasLinhas = 100;
    ISC_STATUS resultado;
    // One set of buffers serves every row, so LeCampo copies the values out before the next fetch
    // overwrites them.
    while ((resultado = isc_dsql_fetch(status, &comando.handle, SQLDA_VERSION1, colunas)) == 0) {
      std::vector<TCampo> campos;
      for (short i = 0; i < colunas->sqld; ++i) campos.push_back(LeCampo(colunas->sqlvar[i]));
      linhas.emplace_back(std::move(campos));
    }
    if (resultado != kFimDasLinhas) Verifica(status);
  }
  // Released explicitly so that an error is reported before the commit; the destructor would
  // swallow it.
  comando.Libera(status);
  Verifica(status);
  transacao.Confirma();
  return linhas;
}
