#include "update/Service.AtualizacaoAutomatica.h"

#include "helpers/Util.Funcoes.h"
#include "foundation/Util.LogArquivo.h"
#include "foundation/Util.MarcaEnquanto.h"
#include "update/Service.Recursos.h"

namespace {

std::string ComSeparadorFinal(std::string pCaminho) {
  if (pCaminho.empty() || pCaminho.back() != '/') pCaminho += '/';
  return pCaminho;
}

}  // namespace

TAtualizacaoAutomaticaService::TAtualizacaoAutomaticaService(TEnderecosAtualizacao pEnderecos,
                                                             TOpcoesDownload pOpcoesDownload,
                                                             TFabricaProxyVersao pFabricaProxy,
                                                             TRecursosService& pRecursos,
                                                             std::string pCaminhoPastaLocal, TLogArquivo& pLog)
    : vEnderecos(std::move(pEnderecos)),
      vOpcoesDownload(std::move(pOpcoesDownload)),
      vFabricaProxy(std::move(pFabricaProxy)),
      vRecursos(pRecursos),
      vLog(pLog),
      vCaminhoPastaLocal(ComSeparadorFinal(std::move(pCaminhoPastaLocal))) {}

std::string TAtualizacaoAutomaticaService::CaminhoPastaLocal() const {
  std::lock_guard trava(vCaminhoMutex);
  return vCaminhoPastaLocal;
}

void TAtualizacaoAutomaticaService::SetCaminhoPastaLocal(std::string pCaminho) {
  std::lock_guard trava(vCaminhoMutex);
  vCaminhoPastaLocal = std::move(pCaminho);
}

std::string TAtualizacaoAutomaticaService::PastaVersoesNovas() const { return CaminhoPastaLocal() + "VERSOES_N/"; }

std::string TAtualizacaoAutomaticaService::PastaVersoesAntigas() const {
  return CaminhoPastaLocal() + "VERSOES_OLD/";
}

void TAtualizacaoAutomaticaService::LimpaResultados() {
  vTemNovaVersaoDisponivel = false;
  vTemNovaVersaoBaixada = false;
  vNovaVersaoBaixadaProntaParaAtualizacao = false;
}

// The package name becomes a file name in VERSOES_N: anything that could name another folder is refused.
void TAtualizacaoAutomaticaService::ValidaNomePacote(const std::string& pNome) const {
  if (pNome.find_first_of("\\/:") != std::string::npos || pNome == "..")
    throw Exception("Nome de pacote inválido: " + pNome);
}

std::string TAtualizacaoAutomaticaService::EnderecoPacote(const ArquivoItem& pItem) const {
  const std::string descricao = pItem.arquivoCabecalho ? pItem.arquivoCabecalho->descricao : "";
  return ComSeparadorFinal(vEnderecos.Download) + descricao + "/" + pItem.nome;
}

void TAtualizacaoAutomaticaService::VerificaAtualizacao(int pCodCategoria, const std::string& pVersaoLocal,
                                                        const std::string& pComplemento, bool pRealizarDownload) {
  LimpaResultados();
  MarcaEnquanto verificando(vVerificandoAtualizacao);
  try {
    std::unique_ptr<WebServiceIntegrador> proxy = vFabricaProxy(true, vEnderecos.WSDL);
    if (!proxy) return;
    const std::unique_ptr<ArquivoItem> item = proxy->retornaVersao(pCodCategoria, pComplemento);
    if (!item) return;

    vLog.Debug(this, "Versão retornada com sucesso. Versão Web: " + item->versao + ". " +
                         "Complemento: " + item->complemento);
    vLog.Debug(this, "Verificando novas versões: Versão Local: " + pVersaoLocal + " / Versão Web: " + item->versao +
                         ". " + "Complemento: " + item->complemento);
    const TFuncoes& funcoes = TFuncoes::get();
    if (funcoes.VersaoEmNumero(item->versao) <= funcoes.VersaoEmNumero(pVersaoLocal)) {
      vLog.Debug(this, "A Versão Local é igual ou mais nova que a Versão Web. Complemento: " + item->complemento +
                           ".");
      return;
    }
    if (VersaoRecusada(item->complemento, item->versao)) {
      vLog.Debug(this, "A Versão Web foi recusada por não ter respondido depois de instalada. Complemento: " +
                           item->complemento + ".");
      return;
    }
    vTemNovaVersaoDisponivel = true;
    if (!pRealizarDownload) return;

    ValidaNomePacote(item->nome);
    const std::string endereco = EnderecoPacote(*item);
    vLog.Debug(this, "A Versão Web é mais nova que a Versão Local. Complemento: " + item->complemento +
                         ". Realizando download: " + endereco);
    if (!RealizaDownload(endereco)) return;
    vTemNovaVersaoBaixada = true;
    const std::string pasta = PastaVersoesNovas();
    vNovaVersaoBaixadaProntaParaAtualizacao = ExtraiArquivo(pasta + item->nome, pasta, true);
    if (vNovaVersaoBaixadaProntaParaAtualizacao) RegistraVersaoBaixada(item->complemento, item->versao);
  } catch (const std::exception& erro) {
    vLog.Erro(this, std::string("Falha ao obter informações de nova versão. Motivo: ") + erro.what() +
                        ". Grupo/Complemento: " + std::to_string(pCodCategoria) + "/" + pComplemento);
  }
}
