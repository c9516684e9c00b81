/*
 * Turns the issuer's state into JSON and back, and keeps the last state that could be read from
 * its file. Inicia creates the file if needed and does a first read; after that each call of Atual
 * reads the file again and falls back to vUltimoLido when that fails. One mutex covers both the
 * file access and the remembered state and problem text.
 */
#include "Fiscald.Estado.h"

#include <stdexcept>

#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kIndentacao = 2;

TFilial FilialDeJson(const Json& json) {
  // A default-built branch supplies the fallback values, so a missing key takes the default from
  // the struct. A key with the wrong kind of value throws instead.
  const TFilial padrao;
  return {json.value("cnpj", padrao.Cnpj),
          json.value("empresa", padrao.Empresa),
          json.value("statusEmissao", padrao.StatusEmissao),
          json.value("tipoAmbiente", padrao.TipoAmbiente),
          json.value("vencimentoCertificado", padrao.VencimentoCertificado),
          json.value("quantidadeNotasContingencia", padrao.QuantidadeNotasContingencia)};
}

}  // namespace

nlohmann::ordered_json FilialParaJson(const TFilial& filial) {
  return Json{{"cnpj", filial.Cnpj},
              {"empresa", filial.Empresa},
              {"statusEmissao", filial.StatusEmissao},
              {"tipoAmbiente", filial.TipoAmbiente},
              {"vencimentoCertificado", filial.VencimentoCertificado},
              {"quantidadeNotasContingencia", filial.QuantidadeNotasContingencia}};
}

// Counts whole calendar days: with an expiry of "31/12/2027" and hoje at 15:00 on 30/12/2027 the
// result is 1, because DateOf drops the time of day.
std::optional<int> TFilial::DiasParaVencimento(TDateTime hoje) const {
  int dia = 0, mes = 0, ano = 0;
  char resto = 0;
  // The trailing %c catches leftover text: "31/12/2027x" converts four items instead of three and
  // is refused, as is a five-digit year.
  if (std::sscanf(VencimentoCertificado.c_str(), "%2d/%2d/%4d%c", &dia, &mes, &ano, &resto) != 3) return std::nullopt;
  if (!IsValidDate(ano, mes, dia)) return std::nullopt;
  return static_cast<int>(EncodeDate(ano, mes, dia) - DateOf(hoje));
}

// Falhas is not written, so a file created from this text asks for no faults.
std::string EstadoParaJson(const TEstadoEmissor& estado) {
  Json filiais = Json::array();
  for (const TFilial& filial : estado.Filiais) filiais.push_back(FilialParaJson(filial));
  const Json json{{"versao", estado.Versao},
                  {"melhorHorarioAtualizacaoSistema", estado.MelhorHorarioAtualizacaoSistema},
                  {"processosEmExecucao", estado.ProcessosEmExecucao},
                  {"processos", estado.Processos},
                  {"filiais", filiais}};
  return json.dump(kIndentacao) + "\n";
}

// Builds a fresh state, so keys missing from the text take defaults rather than values from an
// earlier read. One bad value throws and gives up the whole text, not just that key.
TEstadoEmissor EstadoDeJson(const std::string& texto) {
  const Json json = Json::parse(texto);
  if (!json.is_object()) throw std::runtime_error("o conteúdo deve ser um objeto JSON");
  TEstadoEmissor estado;
  estado.Versao = json.value("versao", estado.Versao);
  estado.MelhorHorarioAtualizacaoSistema =
      json.value("melhorHorarioAtualizacaoSistema", estado.MelhorHorarioAtualizacaoSistema);
  estado.ProcessosEmExecucao = json.value("processosEmExecucao", estado.ProcessosEmExecucao);
  estado.Processos = json.value("processos", estado.Processos);
  const Json filiais = json.value("filiais", Json::array());
  if (!filiais.is_array()) throw std::runtime_error("\"filiais\" deve ser uma lista");
  for (const Json& filial : filiais) {
    if (!filial.is_object()) throw std::runtime_error("cada filial deve ser um objeto JSON");
    estado.Filiais.push_back(FilialDeJson(filial));
  }
  if (json.contains("falhas")) estado.Falhas = FalhasDeJson(json["falhas"]);
  return estado;
}

TEstadoEmissor EstadoDemonstracao() {
  TEstadoEmissor estado;
  estado.Versao = "1.0.0.0";
  estado.MelhorHorarioAtualizacaoSistema = "18:00:00";
  estado.Filiais = {
      {"11222333000181", "Loja Centro (demonstração)", 1, 2, "31/12/2027", 0},
      {"11444777000161", "Loja Shopping (demonstração)", 2, 2, "30/06/2027", 3},
  };
  return estado;
}

TArquivoEstado::TArquivoEstado(std::filesystem::path arquivo, TLogFiscald& log)
    : vArquivo(std::move(arquivo)), vLog(log) {}

// The two steps take the mutex one after the other; holding it across both would deadlock, as
// std::mutex cannot be locked twice by one thread.
void TArquivoEstado::Inicia() {
  CriaSeAusente();
  Atual();
}

void TArquivoEstado::CriaSeAusente() {
  std::lock_guard lock(vMutex);
  // Created only when missing, so an existing file (a technician's) is never overwritten.
  using std::filesystem::perms;
  // A failed creation is logged but does not stop the start; Atual then finds no file and returns
  // the default-built state.
  switch (platform::CreateNewFile(vArquivo, EstadoParaJson(EstadoDemonstracao()),
                                  perms::owner_read | perms::owner_write | perms::group_read | perms::others_read)) {
    case platform::CreateOutcome::Created:
      vLog.Info("Arquivo de estado criado com dados de demonstração: " + platform::Utf8FromPath(vArquivo));
      break;
    case platform::CreateOutcome::Failed:
      vLog.Erro("Não foi possível criar o arquivo de estado " + platform::Utf8FromPath(vArquivo) + ".");
      break;
    case platform::CreateOutcome::AlreadyThere:
      break;
  }
}

// The state is returned by value, copied while the lock is held, so the caller can use it while
// another thread reads the file again.
TEstadoEmissor TArquivoEstado::Atual() {
  std::lock_guard lock(vMutex);
  std::string problema;
  if (const auto conteudo = platform::ReadFileContent(vArquivo)) {
    try {
      // The assignment happens only after the parse has succeeded, so an exception leaves the
      // previous state intact.
      vUltimoLido = EstadoDeJson(*conteudo);
    } catch (const std::exception& erro) {
      problema = "Arquivo de estado inválido (" + platform::Utf8FromPath(vArquivo) + "): " + erro.what() +
                 ". Mantido o último estado lido.";
    }
  } else {
    problema =
        "Arquivo de estado não encontrado (" + platform::Utf8FromPath(vArquivo) + "). Mantido o último estado lido.";
  }
  if (!problema.empty() && problema != vUltimoProblema) vLog.Alerta(problema);
  // Also stored when empty: a good read clears the memory, so the same problem coming back later
  // is logged again.
  vUltimoProblema = problema;
  return vUltimoLido;
}
