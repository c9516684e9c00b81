/*
 * Compares each status check with what the previous ones left in the detector and turns the
 * differences into events for the operator. StatusVerificado first takes the diagnosis, then the
 * change between answering and silent, and looks at the branches only when the issuer answered.
 * Events come in two kinds, those that notify and those kept only as history, and the previous
 * state decides which one is made. ParadoPeloOperador has to be called before the check that finds
 * the issuer silent, or that silence is reported as a failure. Restarts and finished updates are
 * worded directly, without touching the remembered state.
 */
#include "Controller.Eventos.h"

namespace {

constexpr int kContingencia = 2;
constexpr int kCertificadoVencido = -1;

TEventoOriel Evento(TTipoEvento pTipo, std::string pTitulo, std::string pFato, std::string pAcao, bool pGrave = false) {
  return {.Tipo = pTipo,
          .Titulo = std::move(pTitulo),
          .Fato = std::move(pFato),
          .Acao = std::move(pAcao),
          .Notifica = true,
          .Grave = pGrave};
}

// No title and no action, since this kind is recorded without notifying; Evento makes the kind
// that does notify.
TEventoOriel SoHistorico(TTipoEvento pTipo, std::string pFato) {
  return {.Tipo = pTipo, .Titulo = {}, .Fato = std::move(pFato), .Acao = {}, .Notifica = false, .Grave = false};
}

std::string NomeDaFilial(const TDadosStatusFilial& pFilial) {
  return pFilial.Empresa.empty() ? "CNPJ " + pFilial.Cnpj : pFilial.Empresa + " (CNPJ " + pFilial.Cnpj + ")";
}

std::string NotasAguardando(int pQuantidade) {
  // A negative count reads the same as zero.
  if (pQuantidade <= 0) return "nenhuma nota aguarda envio";
  if (pQuantidade == 1) return "1 nota aguarda envio";
  return std::to_string(pQuantidade) + " notas aguardam envio";
}

// The warning level of a certificate that expires in `pDias` days: the next threshold it is within.
int NivelCertificado(int pDias) {
  if (pDias < 0) return kCertificadoVencido;
  // The limits must stay in ascending order because the first one that fits wins: 0 or 1 day gives
  // 1, 5 days give 7, 8 days give kDiasAvisoCertificado, and anything beyond that gives 0, no
  // warning.
  for (const int limite : {1, 7, kDiasAvisoCertificado})
    if (pDias <= limite) return limite;
  return 0;
}

// More urgent: expired above everything, then fewer days.
bool MaisUrgente(int pNivel, int pAnterior) {
  // Zero means no warning, not the smallest number of days, so it is handled before the numeric
  // comparison. Otherwise 0 would count as more urgent than 7, and a first warning, 7 after 0,
  // would be dropped.
  if (pNivel == 0) return false;
  if (pAnterior == 0) return true;
  if (pAnterior == kCertificadoVencido) return false;
  return pNivel == kCertificadoVencido || pNivel < pAnterior;
}

// Expects zero or more days; EventoCertificado handles expired certificates before calling it.
std::string QuandoVence(int pDias) {
  if (pDias == 0) return "vence hoje";
  if (pDias == 1) return "vence amanhã";
  return "vence em " + std::to_string(pDias) + " dias";
}

TEventoOriel EventoCertificado(const TDadosStatusFilial& pFilial, int pDias) {
  const std::string filial = NomeDaFilial(pFilial);
  if (pDias < 0)
    return Evento(TTipoEvento::CertificadoVencido, "Certificado digital vencido",
                  "O certificado digital de " + filial + " venceu em " + pFilial.VencimentoCertificado +
                      ": a filial não consegue emitir NFC-e.",
                  "Instale um certificado válido no Veltra NFC-e (Abrir Painel).", true);
  // Within 7 days the warning becomes grave; from 8 days on it is an ordinary notification.
  return Evento(
      TTipoEvento::CertificadoVencendo, "Certificado digital " + QuandoVence(pDias),
      "O certificado digital de " + filial + " " + QuandoVence(pDias) + " (" + pFilial.VencimentoCertificado + ").",
      "Providencie a renovação e instale o novo certificado no Veltra NFC-e antes do vencimento.", pDias <= 7);
}

}  // namespace

// An unknown product code is returned unchanged, so the event text still names something.
std::string NomeDoProduto(const std::string& pProduto) {
  if (pProduto == "ATUALIZACAO_API") return "Veltra NFC-e (fiscald.exe)";
  if (pProduto == "ATUALIZACAO_MNT") return "Oriel";
  return pProduto;
}

std::vector<TEventoOriel> TDetectorEventos::StatusVerificado(const TVerificacaoStatus& pVerificacao, TDateTime pHoje) {
  // Runs before the answer is looked at, because a non-empty result here replaces the general
  // out-of-service notification below.
  std::vector<TEventoOriel> eventos = Diagnostico(pVerificacao.Diagnostico);
  // The old answer is saved before it is overwritten; an empty value means this is the first
  // check.
  const std::optional<bool> anterior = vRespondeu;
  vRespondeu = pVerificacao.EmissorRespondeu;
  if (!pVerificacao.EmissorRespondeu) {
    // Still silent: only a new diagnosis, if there is one, is passed on. An empty optional is not
    // equal to false, so a first check goes on to the lines below.
    if (anterior == false) return eventos;
    // A known cause was told already, with what to do about it.
    if (anterior == true && !vParadoPeloOperador && eventos.empty())
      eventos.push_back(Evento(TTipoEvento::EmissorForaDoAr, "Veltra NFC-e fora do ar",
                               "O emissor de NFC-e parou de responder.",
                               "O Oriel vai iniciá-lo de novo em instantes; se continuar fora do ar, clique em "
                               "Executar no monitor ou chame o suporte.",
                               true));
    else
      eventos.push_back(SoHistorico(TTipoEvento::EmissorForaDoAr, "Emissor fora do ar."));
    return eventos;
  }

  // Any answer ends the effect of an operator stop, so the next silence is news again.
  vParadoPeloOperador = false;
  // Silent before gives a notification, no earlier check gives a history line, and an issuer that
  // was already answering adds nothing.
  if (anterior == false)
    eventos.push_back(Evento(TTipoEvento::EmissorNoAr, "Veltra NFC-e de volta ao ar",
                             "O emissor de NFC-e voltou a responder.", "As vendas podem seguir normalmente."));
  else if (!anterior)
    eventos.push_back(SoHistorico(TTipoEvento::EmissorNoAr, "Emissor no ar."));
  for (const TDadosStatusFilial& filial : pVerificacao.Filiais) ComparaFilial(filial, pHoje, eventos);
  return eventos;
}

void TDetectorEventos::ComparaFilial(const TDadosStatusFilial& pFilial, TDateTime pHoje,
                                     std::vector<TEventoOriel>& pEventos) {
  // The lookup has to come before the operator[] below, which inserts the branch and would make it
  // look already known.
  const auto vista = vFiliais.find(pFilial.Cnpj);
  const bool nova = vista == vFiliais.end();
  TFilialVista& filial = vFiliais[pFilial.Cnpj];
  const bool estavaEmContingencia = !nova && filial.StatusEmissao == kContingencia;
  const bool estaEmContingencia = pFilial.StatusEmissao == kContingencia;
  // Stored only after the old value was read into estavaEmContingencia. A branch first seen
  // already in contingency is announced, because it had no earlier state.
  filial.StatusEmissao = pFilial.StatusEmissao;
  if (estaEmContingencia && !estavaEmContingencia)
    pEventos.push_back(Evento(TTipoEvento::ContingenciaIniciada, "Filial em contingência",
                              NomeDaFilial(pFilial) + " passou a emitir em contingência off-line; " +
                                  NotasAguardando(pFilial.QuantidadeNotasContingencia) + ".",
                              "Verifique a conexão com a internet; as notas seguem para a SEFAZ quando ela "
                              "voltar a responder.",
                              true));
  else if (estavaEmContingencia && !estaEmContingencia)
    pEventos.push_back(Evento(
        TTipoEvento::ContingenciaEncerrada, "Filial de volta à emissão normal",
        NomeDaFilial(pFilial) + " saiu da contingência; " + NotasAguardando(pFilial.QuantidadeNotasContingencia) + ".",
        "Nada a fazer: o emissor envia as notas pendentes."));

  const std::optional<int> diasParaVencimento = DiasParaVencimento(pFilial.VencimentoCertificado, pHoje);
  // Without a number of days the remembered warning level stays as it was.
  if (!diasParaVencimento) return;
  const int dias = *diasParaVencimento;
  const int nivel = NivelCertificado(dias);
  // With 20 days left the level is 30 and a warning goes out; at 19 it is still 30 and nothing is
  // said; at 7, at 1 and on expiry a warning goes out again.
  if (MaisUrgente(nivel, filial.NivelCertificado)) pEventos.push_back(EventoCertificado(pFilial, dias));
  // A renewed certificate starts the warnings afresh.
  filial.NivelCertificado = nivel;
}

std::vector<TEventoOriel> TDetectorEventos::EmissorIniciadoPeloOriel() {
  return {Evento(TTipoEvento::EmissorReiniciado, "Veltra NFC-e reiniciado pelo Oriel",
                 "O emissor de NFC-e não respondia e o Oriel o iniciou de novo.",
                 "Aguarde a próxima verificação; se isso se repetir, veja o log do emissor (Ver Log).")};
}

std::vector<TEventoOriel> TDetectorEventos::AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao) {
  const std::string produto = NomeDoProduto(pAtualizacao.Produto);
  const std::string dePara = " da versão " + pAtualizacao.VersaoAnterior + " para a " + pAtualizacao.VersaoNova;
  switch (pAtualizacao.Desfecho) {
    case TDesfechoAtualizacao::Instalada:
      return {Evento(TTipoEvento::AtualizacaoInstalada, "Atualização instalada", produto + " atualizado" + dePara + ".",
                     "")};
    case TDesfechoAtualizacao::Recusada:
      return {Evento(TTipoEvento::AtualizacaoRecusada, "Atualização recusada",
                     "A versão " + pAtualizacao.VersaoNova + " de " + produto +
                         " foi recusada na verificação; segue em uso a versão " + pAtualizacao.VersaoAnterior + ".",
                     "Se isso se repetir, avise o suporte.")};
    case TDesfechoAtualizacao::Revertida:
      return {Evento(TTipoEvento::AtualizacaoRevertida, "Atualização desfeita",
                     "A versão " + pAtualizacao.VersaoNova + " de " + produto + " não respondeu e a versão " +
                         pAtualizacao.VersaoAnterior + " foi restaurada.",
                     "Avise o suporte; essa versão não será instalada de novo.", true)};
    // Leaves the switch for the history line at the end: a failed update does not notify the
    // operator.
    case TDesfechoAtualizacao::Falhou:
      break;
  }
  return {SoHistorico(TTipoEvento::AtualizacaoFalhou, "Atualização de " + produto + dePara + " não concluída.")};
}

std::vector<TEventoOriel> TDetectorEventos::Diagnostico(const TDiagnosticoEmissor& pDiagnostico) {
  if (pDiagnostico == vDiagnostico) return {};
  // Stored even when there is no failure, so a cause that clears and later returns is told again.
  vDiagnostico = pDiagnostico;
  switch (pDiagnostico.Falha) {
    case TFalhaEmissor::CredenciaisRecusadas:
      return {Evento(TTipoEvento::CredenciaisRecusadas, "Credenciais recusadas pelo emissor",
                     "O emissor recusou o usuário e a senha da seção [API] de Implantacao.ini.",
                     "Corrija CLIENTE, SEGREDO, USUARIO e SENHA nessa seção (com o suporte) e reinicie o Oriel.",
                     true)};
    case TFalhaEmissor::PortaDeOutraConta:
      return {Evento(TTipoEvento::PortaDeOutraConta, "Porta do emissor ocupada",
                     "Outro programa ocupa a porta do emissor: " + pDiagnostico.Detalhe,
                     "Encerre esse programa ou chame o suporte; o Oriel não envia as credenciais a ele.", true)};
    case TFalhaEmissor::Nenhuma:
    // Plain silence yields no event here, which leaves StatusVerificado to report it.
    case TFalhaEmissor::SemResposta:
      break;
  }
  return {};
}

std::vector<TEventoOriel> TDetectorEventos::ParadoPeloOperador() {
  // Read by StatusVerificado at the next change to silent, and cleared there by the next answer.
  vParadoPeloOperador = true;
  return {SoHistorico(TTipoEvento::EmissorParadoPeloOperador, "Emissor finalizado pelo operador.")};
}
