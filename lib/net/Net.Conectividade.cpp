#include "net/Util.Funcoes.Conectividade.h"

#include "net/Net.Destino.h"
#include "net/Net.Transferencia.h"
#include "platform/Platform.Machine.h"

namespace {

constexpr std::chrono::milliseconds kLimite{3000};

// One GET of `pUrl` with the body thrown away: the status code, or 0 when it did not complete.
long StatusDoGet(const std::string& pUrl) {
  if (pUrl.empty()) return 0;
  try {
    TTransferenciaHttp transferencia;
    transferencia.DefineEndereco(pUrl);
    transferencia.DefineAgente("InetURL:/1.0");
    transferencia.DefineCabecalhos({"Cache-Control: no-cache", "Pragma: no-cache"});
    transferencia.SegueRedirecionamentos(5);
    // A read that stalls for 3 s ends the request, however long the whole answer takes.
    transferencia.DefineLimites({.Conexao = kLimite,
                                 .VelocidadeMinima = 1,
                                 .PeriodoVelocidadeMinima = std::chrono::duration_cast<std::chrono::seconds>(kLimite)});
    TCorpoDescartado corpo;
    const TResultadoTransferencia resultado = transferencia.Executa(corpo);
    return resultado.Concluida() ? resultado.Status : 0;
  } catch (const std::exception&) {
    return 0;  // libcurl could not start: no connection either
  }
}

}  // namespace

bool TFuncoesConectividade::VerificaRedeConfigurada() const { return platform::NetworkConfigured(); }

bool TFuncoesConectividade::VerificaConexaoInternet() const { return VerificaConexaoInternet(vSiteInternet); }

bool TFuncoesConectividade::VerificaConexaoInternet(const std::string& pSite) const {
  const long status = StatusDoGet(pSite);
  return status >= 200 && status < 400;
}

bool TFuncoesConectividade::VerificaConectividade(const std::string& pUrl) const {
  const long status = StatusDoGet(pUrl);
  return status == 200 || status == 300;
}
