// The process-wide wiring of the update service, apart so that programs and tests that build their
// own service do not need the version service's client.
#include "foundation/Util.Implantacao.h"
#include "platform/Platform.Paths.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "update/Service.Recursos.h"

TAtualizacaoAutomaticaService& TAtualizacaoAutomaticaService::get() {
  static TAtualizacaoAutomaticaService instancia = [] {
    const TImplantacao::Atualizacao& atualizacao = TImplantacao::get().ATUALIZACAO;
    TOpcoesDownload download;
    download.ArquivoCA = atualizacao.Ca;
    const TOpcoesServicoVersao opcoes{atualizacao.NamespaceServico, atualizacao.NamespaceModelo};
    return TAtualizacaoAutomaticaService(
        {atualizacao.Wsdl, atualizacao.Download}, download,
        [opcoes](bool pUsaWSDL, const std::string& pEndereco) {
          return CriaProxyWebServiceIntegrador(pUsaWSDL, pEndereco, opcoes);
        },
        TRecursosService::get(), platform::ExecutableFolder());
  }();
  return instancia;
}
