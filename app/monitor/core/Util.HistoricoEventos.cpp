/*
 * Writes events through a log of its own and reads them back by parsing that log's lines. The file
 * name ties the parts together: ArquivoDoDia builds it from a day, and DiaDoArquivo recovers the
 * day from it to decide what has aged out. Clearing runs at construction and before each event,
 * but does its work at most once for a given day.
 */
#include "Util.HistoricoEventos.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "foundation/Util.DateTime.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr std::string_view kInicioArquivo = "Log";
constexpr std::string_view kFimArquivo = ".txt";
constexpr std::size_t kTamanhoMomento = 19;  // "yyyy-mm-dd hh:nn:ss"
constexpr std::string_view kRemetente = "Historico";

// A file that is missing or cannot be opened gives an empty text, so a day without events needs no
// special case.
std::string LeArquivo(const std::filesystem::path& pArquivo) {
  std::ifstream arquivo(pArquivo, std::ios::binary);
  std::ostringstream conteudo;
  conteudo << arquivo.rdbuf();
  return conteudo.str();
}

// The day in a history file's name, or none for any other file.
std::optional<TDateTime> DiaDoArquivo(const std::string& pNome) {
  const std::string inicio = std::string(kInicioArquivo) + kPrefixoHistorico;
  if (!pNome.starts_with(inicio) || !pNome.ends_with(kFimArquivo)) return std::nullopt;
  const std::string data = pNome.substr(inicio.size(), pNome.size() - inicio.size() - kFimArquivo.size());
  // Checked before the conversions below: with exactly eight digits std::stoi cannot throw.
  if (data.size() != 8 || data.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int ano = std::stoi(data.substr(0, 4)), mes = std::stoi(data.substr(4, 2)), dia = std::stoi(data.substr(6, 2));
  if (!IsValidDate(ano, mes, dia)) return std::nullopt;
  return EncodeDate(ano, mes, dia);
}

}  // namespace

// The log takes its folder from vPasta because the parameter has already been moved from; vPasta
// must therefore stay declared before vLog.
THistoricoEventos::THistoricoEventos(std::filesystem::path pPastaLog, const Clock& pRelogio)
    : vPasta(std::move(pPastaLog)), vRelogio(pRelogio), vLog(kPrefixoHistorico, vPasta, pRelogio) {
  RemoveAntigos(vRelogio.Today());
}

void THistoricoEventos::Registra(const std::string& pTexto) {
  RemoveAntigos(vRelogio.Today());
  vLog.Info(kRemetente, pTexto);
}

std::filesystem::path THistoricoEventos::ArquivoDoDia(TDateTime pDia) const {
  return vPasta / (std::string(kInicioArquivo) + kPrefixoHistorico + FormatDateTime("yyyymmdd", pDia) +
                   std::string(kFimArquivo));
}

std::vector<TLinhaHistorico> THistoricoEventos::Recentes() {
  // Without this wait, events registered just before could be missing from the files read below.
  Flush();
  const TDateTime hoje = vRelogio.Today();
  std::vector<TLinhaHistorico> linhas;
  for (const TDateTime dia : {hoje - 1, hoje}) {
    const std::vector<TLinhaHistorico> doDia = LeHistorico(LeArquivo(ArquivoDoDia(dia)));
    linhas.insert(linhas.end(), doDia.begin(), doDia.end());
  }
  return linhas;
}

// Once a day: the first event of a day, or the start, removes what has aged out.
void THistoricoEventos::RemoveAntigos(TDateTime pHoje) {
  {
    // The lock covers only the date check. The first thread to mark the day does the removing, and
    // the others go on without waiting for it.
    std::lock_guard lock(vLimpezaMutex);
    if (vUltimaLimpeza == pHoje) return;
    vUltimaLimpeza = pHoje;
  }
  std::error_code erro;
  std::filesystem::directory_iterator pasta(vPasta, erro);
  if (erro) return;  // no folder yet: nothing to remove
  for (const auto& entrada : pasta) {
    const std::optional<TDateTime> dia = DiaDoArquivo(platform::Utf8FromPath(entrada.path().filename()));
    // Files with other names are left alone. A file exactly 90 days old stays; at 91 days it goes.
    if (!dia || pHoje - *dia <= kDiasHistorico) continue;
    std::error_code naoRemovido;  // tried again tomorrow
    std::filesystem::remove(entrada.path(), naoRemovido);
  }
}

std::vector<TLinhaHistorico> LeHistorico(const std::string& pConteudo) {
  std::vector<TLinhaHistorico> linhas;
  std::istringstream entrada(pConteudo);
  std::string linha;
  while (std::getline(entrada, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    // The writer's own closing line is no event.
    const auto remetente = linha.find(" : [");
    // An event line starts with the 19 characters of the moment and later holds " : [Historico] "
    // before its text. The 4 skips " : [" to reach the sender's name.
    if (linha.size() < kTamanhoMomento || remetente == std::string::npos ||
        linha.compare(remetente + 4, kRemetente.size(), kRemetente) != 0)
      continue;
    const auto fimRemetente = linha.find("] ", remetente);
    if (fimRemetente == std::string::npos) continue;
    // Cuts at the first "] " after the sender, so brackets inside the event's own text are kept.
    linhas.push_back({linha.substr(0, kTamanhoMomento), linha.substr(fimRemetente + 2)});
  }
  return linhas;
}
