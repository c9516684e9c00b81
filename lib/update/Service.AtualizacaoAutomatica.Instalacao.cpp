// Installation of a downloaded executable, with its backup in VERSOES_OLD.
#include <chrono>
#include <filesystem>

#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"
#include "update/Service.AtualizacaoAutomatica.h"

namespace {

// Modification time at the two-second resolution of FAT dates, so a copy that went through a
// ZIP archive compares equal to its source.
long long DataFat(const std::filesystem::path& arquivo) {
  const auto data = platform::FileModificationTime(arquivo);
  if (!data) throw Exception("Não foi possível ler a data do arquivo " + arquivo.string());
  return std::chrono::floor<std::chrono::seconds>(data->time_since_epoch()).count() / 2;
}

// Clears the three result flags on every way out of an installation attempt.
class TLimpaResultadosAoSair {
 public:
  explicit TLimpaResultadosAoSair(TAtualizacaoAutomaticaService& pServico) : vServico(pServico) {}
  ~TLimpaResultadosAoSair() {
    vServico.SetTemNovaVersaoDisponivel(false);
    vServico.SetTemNovaVersaoBaixada(false);
    vServico.SetNovaVersaoBaixadaProntaParaAtualizacao(false);
  }
  TLimpaResultadosAoSair(const TLimpaResultadosAoSair&) = delete;
  TLimpaResultadosAoSair& operator=(const TLimpaResultadosAoSair&) = delete;

 private:
  TAtualizacaoAutomaticaService& vServico;
};

std::string PastaCom(const std::filesystem::path& arquivo) {
  std::string pasta = arquivo.parent_path().string();
  if (pasta.empty() || pasta.back() != '/') pasta += '/';
  return pasta;
}

}  // namespace

bool TAtualizacaoAutomaticaService::TemNovaVersaoLocalBaixada(const std::string& pCaminhoExeLocal,
                                                              const std::string& /*pCaminhoVersoes*/) {
  vLog.Debug(this, "Validando se tem nova versão baixada.");
  if (pCaminhoExeLocal.find_first_not_of(" \t") == std::string::npos) {
    vLog.Erro(this, "Caminho do executável local não informado.");
    return false;
  }
  const std::filesystem::path instalado(pCaminhoExeLocal);
  SetCaminhoPastaLocal(PastaCom(instalado));
  vLog.Debug(this, "Executável local: " + pCaminhoExeLocal);
  const std::string novo = PastaVersoesNovas() + instalado.filename().string();
  vLog.Debug(this, "Executável baixado: " + novo);
  if (!std::filesystem::exists(novo)) {
    vLog.Debug(this, "Executável baixado: " + novo + ". Não foi encontrado.");
    return false;
  }
  return EMaisNovoQueOLocal(novo, pCaminhoExeLocal, "baixado");
}

// Compares the dates of the two executables; `pOrigem` names where the new one is ("baixado", "da rede").
bool TAtualizacaoAutomaticaService::EMaisNovoQueOLocal(const std::string& pNovo, const std::string& pCaminhoExeLocal,
                                                       const std::string& pOrigem) {
  const long long dataInstalado = DataFat(pCaminhoExeLocal);
  const long long dataNovo = DataFat(pNovo);
  vLog.Debug(this, "Comparando data dos executáveis.");
  const bool maisNovo = dataNovo > dataInstalado;
  vLog.Debug(this, "Resultado da comparação de datas dos executáveis: " +
                       (maisNovo ? "O executável " + pOrigem +
                                       " é mais novo do que o executável local. Executável local está desatualizado."
                                 : "O executável local é mais novo do que o executável " + pOrigem +
                                       ". Executável local já está atualizado."));
  return maisNovo;
}

bool TAtualizacaoAutomaticaService::AtualizaVersaoLocalBaixada(const std::string& pCaminhoExeLocal,
                                                               const std::string& pCaminhoVersoes) {
  TLimpaResultadosAoSair limpa(*this);
  if (!TemNovaVersaoLocalBaixada(pCaminhoExeLocal, pCaminhoVersoes)) {
    vLog.Debug(this, "Processo de atualização não será realizado.");
    return false;
  }
  vLog.Debug(this, "Realizando atualização...");
  const std::filesystem::path instalado(pCaminhoExeLocal);
  SetCaminhoPastaLocal(PastaCom(instalado));
  return InstalaExecutavel(pCaminhoExeLocal, PastaVersoesNovas() + instalado.filename().string());
}

// Moves the installed executable to VERSOES_OLD and puts `pNovo` in its place; `pNovo` is deleted
// once installed.
bool TAtualizacaoAutomaticaService::InstalaExecutavel(const std::string& pCaminhoExeLocal, const std::string& pNovo) {
  const std::filesystem::path instalado(pCaminhoExeLocal);
  const std::filesystem::path pastaAntigas = PastaVersoesAntigas();
  std::error_code erro;
  if (!std::filesystem::exists(pastaAntigas)) {
    vLog.Debug(this, "Criando diretório VERSOES_OLD");
    std::filesystem::create_directory(pastaAntigas, erro);
  }
  const std::string backup = (pastaAntigas / ("OLD-" + instalado.filename().string())).string();

  std::filesystem::remove(backup, erro);
  // A running executable can be renamed, which is how Oriel replaces itself.
  std::filesystem::rename(instalado, backup, erro);
  const bool movido = !erro;
  if (!CopiaNovoExecutavel(pNovo, pCaminhoExeLocal, backup, movido)) return false;
  vLog.Debug(this, "Atualização concluída.");
  std::filesystem::remove(pNovo, erro);
  return true;
}

// Copies the new executable beside the installed one under a temporary name, with the installed
// one's permissions and the new one's date, then renames it into place: a crash never leaves half
// an executable. When that fails after the installed file was moved away, it is moved back.
bool TAtualizacaoAutomaticaService::CopiaNovoExecutavel(const std::string& pNovo, const std::string& pInstalado,
                                                        const std::string& pBackup, bool pInstaladoFoiMovido) {
  namespace fs = std::filesystem;
  const fs::path instalado(pInstalado);
  const fs::path temporario = instalado.parent_path() / ("." + instalado.filename().string() + ".novo");
  std::error_code erro;
  const fs::perms permissoes = fs::status(pInstaladoFoiMovido ? fs::path(pBackup) : instalado, erro).permissions();
  try {
    fs::copy_file(pNovo, temporario, fs::copy_options::overwrite_existing);
    if (permissoes != fs::perms::unknown) fs::permissions(temporario, permissoes);
    if (const auto data = platform::FileModificationTime(pNovo)) platform::SetFileModificationTime(temporario, *data);
    fs::rename(temporario, instalado);
    return true;
  } catch (const std::exception& falha) {
    fs::remove(temporario, erro);
    if (!pInstaladoFoiMovido) return false;
    fs::rename(pBackup, instalado, erro);
    vLog.Erro(this, "Falha ao copiar o executável baixado " + pNovo + " para " + pInstalado + ": " + falha.what() +
                        (erro ? ". Não foi possível restaurar o executável anterior de " + pBackup + "."
                              : ". O executável anterior foi restaurado."));
    return false;
  }
}
