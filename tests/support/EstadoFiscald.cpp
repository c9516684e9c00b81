/*
 * Collects a state through chained setters, each returning the same object, and turns it into
 * JSON. Nothing reaches the disk until GravaEm, which can be called again after further changes to
 * replace the file.
 */
#include "EstadoFiscald.h"

#include <fstream>
#include <stdexcept>
#include "platform/Platform.Paths.h"

EstadoFiscald& EstadoFiscald::Versao(std::string versao) {
  vVersao = std::move(versao);
  return *this;
}

EstadoFiscald& EstadoFiscald::MelhorHorarioAtualizacao(std::string horario) {
  vMelhorHorario = std::move(horario);
  return *this;
}

// Sets the flag and the text together; no setter here clears the flag again.
EstadoFiscald& EstadoFiscald::Ocupado(std::string processos) {
  vOcupado = true;
  vProcessos = std::move(processos);
  return *this;
}

// Adds one branch per call, in call order and without looking for a repeated Cnpj, while the other
// setters replace what they held.
EstadoFiscald& EstadoFiscald::Filial(FilialFiscald filial) {
  vFiliais.push_back({{"cnpj", filial.Cnpj},
                      {"empresa", filial.Empresa},
                      {"statusEmissao", filial.StatusEmissao},
                      {"tipoAmbiente", filial.TipoAmbiente},
                      {"vencimentoCertificado", filial.VencimentoCertificado},
                      {"quantidadeNotasContingencia", filial.QuantidadeNotasContingencia}});
  return *this;
}

EstadoFiscald& EstadoFiscald::Falhas(const FalhasFiscald& falhas) {
  vFalhas = nlohmann::ordered_json{
      {"atrasoMs", falhas.AtrasoMs}, {"status", falhas.Status},           {"corpo", falhas.Corpo},
      {"iso88591", falhas.Iso88591}, {"semResposta", falhas.SemResposta}, {"rotas", falhas.Rotas}};
  return *this;
}

std::string EstadoFiscald::Json() const {
  nlohmann::ordered_json estado{{"versao", vVersao},
                                {"melhorHorarioAtualizacaoSistema", vMelhorHorario},
                                {"processosEmExecucao", vOcupado},
                                {"processos", vProcessos},
                                {"filiais", vFiliais}};
  // The key is left out altogether unless Falhas was called.
  if (vFalhas) estado["falhas"] = *vFalhas;
  return estado.dump(2);
}

void EstadoFiscald::GravaEm(const std::filesystem::path& pasta) const {
  const std::filesystem::path arquivo = pasta / "fiscald-estado.json";
  std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
  saida << Json();
  // Flushing before the test brings out errors of buffered writes; a file that failed to open ends
  // here too.
  if (!saida.flush()) throw std::runtime_error("could not write " + platform::Utf8FromPath(arquivo));
}
