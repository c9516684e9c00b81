// On Windows the Firebird client is loaded when the first connection opens, not when the program
// starts: Oriel runs on machines without it and only the versions folder lookup needs it. Each
// entry point of the client that the data layer calls is defined here and forwards to the
// library's own.
#include <ibase.h>

#include <cstdarg>
#include <stdexcept>

#include "data/Util.SQLConnection.h"
#include "platform/Platform.SharedLibrary.h"

namespace {

constexpr const char* kBibliotecaCliente = "fbclient.dll";

// Loaded once; a failed load is tried again at the next call, so a client installed meanwhile
// is found.
const platform::SharedLibrary& Cliente() {
  try {
    static const platform::SharedLibrary cliente(kBibliotecaCliente);
    return cliente;
  } catch (const std::runtime_error& erro) {
    throw EDatabaseError(std::string(erro.what()) + ". Instale o cliente do Firebird (" + kBibliotecaCliente +
                         ") na pasta do programa ou na do sistema.");
  }
}

template <auto& Funcao>
auto* Entrada(const char* nome) {
  using Tipo = std::remove_reference_t<decltype(Funcao)>;
  static Tipo* const entrada = [nome] {
    auto* encontrada = reinterpret_cast<Tipo*>(Cliente().Symbol(nome));
    if (!encontrada)
      throw EDatabaseError(std::string("A biblioteca ") + kBibliotecaCliente + " não tem a função " + nome + ".");
    return encontrada;
  }();
  return entrada;
}

}  // namespace

#define ORIEL_ENTRADA(funcao) Entrada<funcao>(#funcao)

ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS* status, short tamanhoNome, const ISC_SCHAR* nome,
                                          isc_db_handle* banco, short tamanhoDpb, const ISC_SCHAR* dpb) {
  return ORIEL_ENTRADA(isc_attach_database)(status, tamanhoNome, nome, banco, tamanhoDpb, dpb);
}

ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS* status, isc_db_handle* banco) {
  return ORIEL_ENTRADA(isc_detach_database)(status, banco);
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* transacao) {
  return ORIEL_ENTRADA(isc_commit_transaction)(status, transacao);
}

ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* transacao) {
  return ORIEL_ENTRADA(isc_rollback_transaction)(status, transacao);
}

// The data layer starts a transaction on one database at a time: its handle, the length of its
// parameter block and the block follow the count.
ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* status, isc_tr_handle* transacao, short bancos, ...) {
  if (bancos != 1) throw EDatabaseError("Uma transação abrange um único banco de dados.");
  std::va_list argumentos;
  va_start(argumentos, bancos);
  isc_db_handle* banco = va_arg(argumentos, isc_db_handle*);
  const int tamanhoTpb = va_arg(argumentos, int);
  const char* tpb = va_arg(argumentos, const char*);
  va_end(argumentos);
  return ORIEL_ENTRADA(isc_start_transaction)(status, transacao, bancos, banco, tamanhoTpb, tpb);
}

ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS* status, isc_db_handle* banco, isc_stmt_handle* comando) {
  return ORIEL_ENTRADA(isc_dsql_allocate_statement)(status, banco, comando);
}

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* transacao, isc_stmt_handle* comando,
                                       unsigned short tamanho, const ISC_SCHAR* sql, unsigned short dialeto,
                                       XSQLDA* saida) {
  return ORIEL_ENTRADA(isc_dsql_prepare)(status, transacao, comando, tamanho, sql, dialeto, saida);
}

ISC_STATUS ISC_EXPORT isc_dsql_describe(ISC_STATUS* status, isc_stmt_handle* comando, unsigned short versao,
                                        XSQLDA* saida) {
  return ORIEL_ENTRADA(isc_dsql_describe)(status, comando, versao, saida);
}

ISC_STATUS ISC_EXPORT isc_dsql_describe_bind(ISC_STATUS* status, isc_stmt_handle* comando, unsigned short versao,
                                             XSQLDA* entrada) {
  return ORIEL_ENTRADA(isc_dsql_describe_bind)(status, comando, versao, entrada);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* transacao, isc_stmt_handle* comando,
                                       unsigned short versao, const XSQLDA* entrada) {
  return ORIEL_ENTRADA(isc_dsql_execute)(status, transacao, comando, versao, entrada);
}

ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* comando, unsigned short versao,
                                     const XSQLDA* saida) {
  return ORIEL_ENTRADA(isc_dsql_fetch)(status, comando, versao, saida);
}

ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* comando, unsigned short opcao) {
  return ORIEL_ENTRADA(isc_dsql_free_statement)(status, comando, opcao);
}

ISC_LONG ISC_EXPORT fb_interpret(ISC_SCHAR* texto, unsigned int tamanho, const ISC_STATUS** status) {
  return ORIEL_ENTRADA(fb_interpret)(texto, tamanho, status);
}
