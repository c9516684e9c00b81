// The process-wide update service, for callers outside our programs: the deployment settings, the
// version service's client, the log, and the versions folder of the process-wide database.
#include "data/Util.Conexao.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Implantacao.h"
#include "platform/Platform.Paths.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "update/Service.Recursos.h"
#include "update/WebServiceIntegrador1.h"
#include "updatedb/Util.PastaVersoesBanco.h"

namespace {

// The versions folder of the company database comes from the process-wide connection.
TAtualizacaoAutomaticaService& ComBanco(TAtualizacaoAutomaticaService& pServico) {
  pServico.SetPastaVersoesDoBanco(PastaVersoesDoBanco(TConexao::get()));
  return pServico;
}

}  // namespace

TAtualizacaoAutomaticaService& TAtualizacaoAutomaticaService::get() {
  static TAtualizacaoAutomaticaService instancia = [] {
    const TImplantacao::Atualizacao& atualizacao = TImplantacao::get().ATUALIZACAO;
    return TAtualizacaoAutomaticaService(
        {atualizacao.Wsdl, atualizacao.Download}, OpcoesDownloadDaImplantacao(atualizacao),
        [](bool pUsaWSDL, const std::string& pEndereco) { return CriaProxyWebServiceIntegrador(pUsaWSDL, pEndereco); },
        TRecursosService::get(), platform::ExecutableFolder(), LogSistema());
  }();
  static TAtualizacaoAutomaticaService& comBanco = ComBanco(instancia);
  return comBanco;
}
