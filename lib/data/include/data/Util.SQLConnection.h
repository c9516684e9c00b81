#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/Util.DateTime.h"
#include "foundation/Util.Exception.h"

// An error reported by the database or its client library, with the database's own message.
class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(const std::string& message) : Exception("EDatabaseError", message) {}
};

enum class TTransIsolationLevel { xilREADCOMMITTED, xilREPEATABLEREAD };

// Which transaction the transaction operations act on.
struct TTransactionDesc {
  int TransactionID = 0;
  TTransIsolationLevel IsolationLevel = TTransIsolationLevel::xilREADCOMMITTED;
};

// One value of a row.
class TCampo {
 public:
  // A date, time or timestamp is a TDateTime held as the double, with `pDataHora` set.
  using Valor = std::variant<std::monostate, std::int64_t, double, std::string>;

  TCampo(std::string pNome, Valor pValor, bool pDataHora = false)
      : vNome(std::move(pNome)), vValor(std::move(pValor)), vDataHora(pDataHora) {}

  const std::string& Nome() const { return vNome; }
  bool IsNull() const { return std::holds_alternative<std::monostate>(vValor); }
  std::string AsString() const;
  std::int64_t AsInteger() const;
  double AsFloat() const;
  // Throws EDatabaseError when the value is not a date, time or timestamp.
  TDateTime AsDateTime() const;

 private:
  std::string vNome;
  Valor vValor;
  bool vDataHora;
};

class TLinha {
 public:
  explicit TLinha(std::vector<TCampo> pCampos) : vCampos(std::move(pCampos)) {}
  const std::vector<TCampo>& Campos() const { return vCampos; }
  // By the column's name or alias, without regard to case; throws EDatabaseError when missing.
  const TCampo& FieldByName(const std::string& pNome) const;

 private:
  std::vector<TCampo> vCampos;
};

// A parameter of a query ("?" in the text), bound by position.
using TParametro = std::variant<std::monostate, std::int64_t, double, std::string>;

// A connection to a Firebird database through its client library. Texts go in and come out as
// UTF-8 and travel as WIN1252; statements outside an explicit transaction run each in one
// read-committed transaction of their own that waits on locks. Errors raise EDatabaseError.
class TSQLConnection {
 public:
  TSQLConnection();
  ~TSQLConnection();
  TSQLConnection(const TSQLConnection&) = delete;
  TSQLConnection& operator=(const TSQLConnection&) = delete;

  // Connection parameters, kept in the order they were first set: "SQLDialect", "Database",
  // "User_Name", "Password", "ServerCharSet", "WaitOnLocks".
  std::string Param(const std::string& pNome) const;
  void SetParam(const std::string& pNome, const std::string& pValor);
  const std::vector<std::pair<std::string, std::string>>& Params() const { return vParams; }

  bool LoginPrompt = false;
  bool KeepConnection = true;

  void Open();
  void Close();
  bool Connected() const;

  bool InTransaction() const;
  void StartTransaction(const TTransactionDesc& pDesc);
  void Commit(const TTransactionDesc& pDesc);
  void Rollback(const TTransactionDesc& pDesc);

  // Runs a statement and gives its rows (none for a statement without a result). Opens the
  // connection when it is closed.
  std::vector<TLinha> Consulta(const std::string& pSQL, const std::vector<TParametro>& pParametros = {});
  void Executa(const std::string& pSQL, const std::vector<TParametro>& pParametros = {});

 private:
  struct Handles;
  std::unique_ptr<Handles> vHandles;
  std::vector<std::pair<std::string, std::string>> vParams;
};
