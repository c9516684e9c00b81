/*
 * Turns the facts the panel holds into one state and its texts. SituacaoDe ranks the facts, and
 * both TextoSituacao and DicaBandejaSituacao go through it, so the line in the window and the
 * tooltip agree for the same facts. No state is kept between calls.
 */
#include "Model.SituacaoEmissor.h"

#include "Interface.Painel.h"

// Several facts can hold at once, so the order of the tests is the priority: with Reiniciando and
// Atualizando both set, the result is Reiniciando.
TSituacaoEmissor SituacaoDe(const TFatosSituacao& pFatos) {
  if (pFatos.Reiniciando) return TSituacaoEmissor::Reiniciando;
  if (pFatos.Atualizando) return TSituacaoEmissor::Atualizando;
  // Before the first check Respondeu is false only because nobody has asked yet; without this test
  // that would show as ForaDoAr.
  if (!pFatos.Verificado) return TSituacaoEmissor::Iniciando;
  // An answer outranks the stop and start flags: with ParadoPeloOperador set, an answer and 2
  // branches in contingency, the result is Contingencia.
  if (pFatos.Respondeu) {
    return pFatos.FiliaisEmContingencia > 0 ? TSituacaoEmissor::Contingencia : TSituacaoEmissor::OnLine;
  }
  // These two failures name a cause, so they come before the operator's stop and the pending
  // start; the other two values leave the choice to those flags.
  switch (pFatos.Diagnostico.Falha) {
    case TFalhaEmissor::CredenciaisRecusadas:
      return TSituacaoEmissor::CredenciaisRecusadas;
    case TFalhaEmissor::PortaDeOutraConta:
      return TSituacaoEmissor::PortaOcupada;
    case TFalhaEmissor::Nenhuma:
    case TFalhaEmissor::SemResposta:
      break;
  }
  if (pFatos.ParadoPeloOperador) return TSituacaoEmissor::ParadoPeloOperador;
  if (pFatos.IniciandoEmissor) return TSituacaoEmissor::IniciandoEmissor;
  return TSituacaoEmissor::ForaDoAr;
}

std::string NomeSituacao(TSituacaoEmissor pSituacao) {
  switch (pSituacao) {
    case TSituacaoEmissor::Iniciando:
      return "iniciando";
    case TSituacaoEmissor::OnLine:
      return "on-line";
    case TSituacaoEmissor::Contingencia:
      return "em contingência";
    case TSituacaoEmissor::ForaDoAr:
      return "fora do ar";
    case TSituacaoEmissor::IniciandoEmissor:
      return "iniciando o emissor";
    case TSituacaoEmissor::Atualizando:
      return "atualizando";
    case TSituacaoEmissor::Reiniciando:
      return "reiniciando após a atualização";
    case TSituacaoEmissor::ParadoPeloOperador:
      return "parado pelo operador";
    case TSituacaoEmissor::CredenciaisRecusadas:
      return "credenciais recusadas";
    case TSituacaoEmissor::PortaOcupada:
      return "porta ocupada por outro programa";
  }
  // Reached only by a value outside the enumerators. With no default in the switch, a compiler
  // that checks enum switches can point out a state added without its text.
  return {};
}

std::string TextoSituacao(const TFatosSituacao& pFatos) {
  switch (SituacaoDe(pFatos)) {
    case TSituacaoEmissor::Iniciando:
      return "Aguardando a primeira verificação.";
    case TSituacaoEmissor::OnLine:
      return "Todas as filiais em emissão normal.";
    case TSituacaoEmissor::Contingencia:
      // SituacaoDe gives this state only for a count above 0, so 1 is the only case that needs the
      // singular.
      return pFatos.FiliaisEmContingencia == 1
                 ? "1 filial em contingência: verifique a internet."
                 : std::to_string(pFatos.FiliaisEmContingencia) + " filiais em contingência: verifique a internet.";
    case TSituacaoEmissor::ForaDoAr:
      return "Não responde; o Oriel vai iniciá-lo.";
    case TSituacaoEmissor::IniciandoEmissor:
      return "Iniciado; aguardando a primeira resposta.";
    case TSituacaoEmissor::Atualizando:
      return "Instalando uma versão nova; aguarde.";
    case TSituacaoEmissor::Reiniciando:
      return "Reiniciando após a atualização; nova tentativa em " + std::to_string(pFatos.PausaReinicio.count()) +
             " s.";
    case TSituacaoEmissor::ParadoPeloOperador:
      return "Parado pelo operador; clique em Executar para iniciá-lo.";
    case TSituacaoEmissor::CredenciaisRecusadas:
      return "Credenciais recusadas: corrija a seção [API] de Implantacao.ini.";
    case TSituacaoEmissor::PortaOcupada:
      return "Porta ocupada: " + pFatos.Diagnostico.Detalhe;
  }
  return {};
}

std::string DicaBandejaSituacao(const TFatosSituacao& pFatos) {
  std::string dica = std::string(kDicaBandeja) + "\nVeltra NFC-e " + NomeSituacao(SituacaoDe(pFatos));
  // 0 stands for no check yet and would print as midnight, so the second line is left out.
  if (pFatos.UltimaVerificacao > 0)
    dica += "\nÚltima verificação: " + FormatDateTime("hh:nn:ss", pFatos.UltimaVerificacao);
  return dica;
}
