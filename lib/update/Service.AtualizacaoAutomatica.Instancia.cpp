// The update service's settings from the deployment settings, and the version service's client
// they name, apart so that programs and tests that build their own service do not need them.
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Implantacao.h"
#include "platform/Platform.Paths.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "update/Service.Recursos.h"
#include "update/WebServiceIntegrador1.h"

#ifndef ORIEL_CHAVE_PUBLICA_ATUALIZACAO
#define ORIEL_CHAVE_PUBLICA_ATUALIZACAO ""
#endif

TOpcoesDownload OpcoesDownloadDaImplantacao(const TImplantacao::Atualizacao& pAtualizacao) {
  TOpcoesDownload opcoes;
  opcoes.ArquivoCA = pAtualizacao.Ca;
  opcoes.TamanhoMaximoDownload = pAtualizacao.Limites.TamanhoMaximoDownload;
  opcoes.TamanhoMaximoExtraido = pAtualizacao.Limites.TamanhoMaximoExtraido;
  opcoes.MaximoEntradas = pAtualizacao.Limites.MaximoEntradas;
  opcoes.ExpansaoMaxima = pAtualizacao.Limites.ExpansaoMaxima;
  // A packager's build may carry the maker's key; Implantacao.ini's key takes its place.
  opcoes.ChavePublica = pAtualizacao.ChavePublica.empty() ? ORIEL_CHAVE_PUBLICA_ATUALIZACAO : pAtualizacao.ChavePublica;
  return opcoes;
}

std::unique_ptr<WebServiceIntegrador> CriaProxyWebServiceIntegrador(bool pUsaWSDL, const std::string& pEndereco) {
  const TImplantacao::Atualizacao& atualizacao = TImplantacao::get().ATUALIZACAO;
  return CriaProxyWebServiceIntegrador(
      pUsaWSDL, pEndereco,
      {atualizacao.NamespaceServico, atualizacao.NamespaceModelo, atualizacao.Limites.TamanhoMaximoResposta});
}
