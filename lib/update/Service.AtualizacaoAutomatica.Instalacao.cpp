// Installation of a downloaded executable, with its backup in VERSOES_OLD.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Util.Funcoes.Arquivos.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.PrivateFiles.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "Pacote.Ficha.h"
#include "Versoes.Instaladas.h"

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

struct FechaArquivo {
  void operator()(std::FILE* arquivo) const { std::fclose(arquivo); }
};

// A copy of `pOrigem` (never through a link) under a new unique name in `pPasta`; raises when it fails.
std::filesystem::path CopiaSemSeguirLinks(const std::filesystem::path& pOrigem, const std::filesystem::path& pPasta,
                                          const std::string& pPrefixo) {
  const std::unique_ptr<std::FILE, FechaArquivo> origem(platform::OpenRegularFile(pOrigem));
  if (!origem) throw Exception("Não foi possível abrir o arquivo " + pOrigem.string());
  std::filesystem::path copia;
  std::unique_ptr<std::FILE, FechaArquivo> destino(platform::CreateUniqueFile(pPasta, pPrefixo, copia));
  if (!destino) throw Exception("Não foi possível criar um arquivo em " + pPasta.string());
  std::vector<char> bloco(1 << 20);
  bool ok = true;
  for (std::size_t lidos; ok && (lidos = std::fread(bloco.data(), 1, bloco.size(), origem.get())) > 0;)
    ok = std::fwrite(bloco.data(), 1, lidos, destino.get()) == lidos;
  ok = ok && !std::ferror(origem.get());
  if (std::fclose(destino.release()) != 0 || !ok) {
    std::error_code ignorado;
    std::filesystem::remove(copia, ignorado);
    throw Exception("Não foi possível copiar " + pOrigem.string() + " para " + pPasta.string());
  }
  return copia;
}

// Keeps the installed file as the backup without ever leaving the installed path empty: a second
// name for it (or a copy where that cannot be made) is renamed over the previous backup.
void GuardaBackup(const std::filesystem::path& pInstalado, const std::filesystem::path& pBackup) {
  std::error_code erro;
  const std::filesystem::path guardando = pBackup.parent_path() / (".guardando-" + pBackup.filename().string());
  std::filesystem::remove(guardando, erro);
  std::filesystem::create_hard_link(pInstalado, guardando, erro);
  if (erro) {
    try {
      std::filesystem::rename(CopiaSemSeguirLinks(pInstalado, pBackup.parent_path(), ".guardando-"), guardando);
      erro.clear();
    } catch (const std::exception&) {
      return;  // as with a move that fails: not reported, the installation goes on
    }
  }
  std::filesystem::rename(guardando, pBackup, erro);
}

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
  std::error_code erro;
  if (!std::filesystem::exists(std::filesystem::symlink_status(novo, erro))) {
    vLog.Debug(this, "Executável baixado: " + novo + ". Não foi encontrado.");
    return false;
  }
  if (!NovoExecutavelVerificado(novo)) return false;
  if (!std::filesystem::exists(instalado, erro)) {
    vLog.Debug(this, "Executável local não encontrado: o executável baixado será instalado.");
    return true;
  }
  return EMaisNovoQueOLocal(novo, pCaminhoExeLocal, "baixado");
}

// A waiting executable is installed only as it was staged, and only above the version installed
// last and any refused one; otherwise it is removed with its record and one ERRO line.
bool TAtualizacaoAutomaticaService::NovoExecutavelVerificado(const std::string& pNovo) {
  const std::optional<TFichaPacote> ficha = LeFicha(pNovo);
  std::string motivo;
  if (!ficha) {
    motivo = "não tem registro de verificação";
  } else if (!ConfereComFicha(pNovo, *ficha)) {
    motivo = "não confere com o pacote verificado";
  } else {
    const TVersoesProduto versoes = LeVersoesProduto(PastaVersoesAntigas(), ficha->Produto);
    const TFuncoesArquivos funcoes;
    const int versao = funcoes.VersaoEmNumero(ficha->Versao);
    if (!versoes.Instalada.empty() && versao <= funcoes.VersaoEmNumero(versoes.Instalada))
      motivo = "tem a versão " + ficha->Versao + ", que não é mais nova que a instalada (" + versoes.Instalada + ")";
    else if (!versoes.Recusada.empty() && versao <= funcoes.VersaoEmNumero(versoes.Recusada))
      motivo = "tem a versão " + ficha->Versao + ", que não é mais nova que a recusada (" + versoes.Recusada + ")";
  }
  if (motivo.empty()) return true;
  std::error_code ignorado;
  std::filesystem::remove(pNovo, ignorado);
  std::filesystem::remove(CaminhoFicha(pNovo), ignorado);
  vLog.Erro(this, "O executável baixado " + pNovo + " " + motivo + " e foi removido.");
  return false;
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
  if (!PastasSeguras(true)) return false;
  vLog.Debug(this, "Realizando atualização...");
  const std::filesystem::path instalado(pCaminhoExeLocal);
  SetCaminhoPastaLocal(PastaCom(instalado));
  const std::string novo = PastaVersoesNovas() + instalado.filename().string();
  const std::optional<TFichaPacote> ficha = LeFicha(novo);
  if (!ficha || !InstalaExecutavel(pCaminhoExeLocal, novo)) return false;
  std::error_code ignorado;
  std::filesystem::remove(CaminhoFicha(novo), ignorado);
  TVersoesProduto versoes = LeVersoesProduto(PastaVersoesAntigas(), ficha->Produto);
  versoes.Anterior = std::exchange(versoes.Instalada, ficha->Versao);
  GravaVersoesProduto(PastaVersoesAntigas(), ficha->Produto, versoes);
  return true;
}

// Keeps the installed executable in VERSOES_OLD and puts `pNovo` in its place; `pNovo` is deleted
// once installed. A running executable can be replaced this way, which is how Oriel replaces itself.
bool TAtualizacaoAutomaticaService::InstalaExecutavel(const std::string& pCaminhoExeLocal, const std::string& pNovo) {
  const std::filesystem::path instalado(pCaminhoExeLocal);
  const std::filesystem::path pastaAntigas = PastaVersoesAntigas();
  std::error_code erro;
  if (!std::filesystem::exists(pastaAntigas)) {
    vLog.Debug(this, "Criando diretório VERSOES_OLD");
    platform::CreatePrivateFolder(pastaAntigas.parent_path());
  }
  const std::string backup = (pastaAntigas / ("OLD-" + instalado.filename().string())).string();
  if (!CopiaNovoExecutavel(pNovo, pCaminhoExeLocal, backup)) return false;
  vLog.Debug(this, "Atualização concluída.");
  std::filesystem::remove(pNovo, erro);
  return true;
}

// Copies the new executable beside the installed one under a temporary name, with the installed
// one's permissions and the new one's date; keeps the installed one as the backup; then renames
// the copy over it. At every moment the executable's path holds the whole old or the whole new file.
bool TAtualizacaoAutomaticaService::CopiaNovoExecutavel(const std::string& pNovo, const std::string& pInstalado,
                                                        const std::string& pBackup) {
  namespace fs = std::filesystem;
  const fs::path instalado(pInstalado);
  std::error_code erro;
  const fs::perms permissoes = fs::status(instalado, erro).permissions();
  fs::path temporario;
  try {
    temporario = CopiaSemSeguirLinks(pNovo, instalado.parent_path(), ".novo-" + instalado.filename().string() + "-");
    if (permissoes != fs::perms::unknown) fs::permissions(temporario, permissoes);
    if (const auto data = platform::FileModificationTime(pNovo)) platform::SetFileModificationTime(temporario, *data);
    if (fs::exists(fs::symlink_status(instalado, erro))) GuardaBackup(instalado, pBackup);
    fs::rename(temporario, instalado);
    return true;
  } catch (const std::exception& falha) {
    if (!temporario.empty()) fs::remove(temporario, erro);
    vLog.Erro(this, "Falha ao copiar o executável baixado " + pNovo + " para " + pInstalado + ": " + falha.what() +
                        ". O executável anterior continua instalado.");
    return false;
  }
}

bool TAtualizacaoAutomaticaService::RestauraVersaoAnterior(const std::string& pCaminhoExeLocal) {
  const std::filesystem::path instalado(pCaminhoExeLocal);
  SetCaminhoPastaLocal(PastaCom(instalado));
  const std::filesystem::path backup =
      std::filesystem::path(PastaVersoesAntigas()) / ("OLD-" + instalado.filename().string());
  std::error_code erro;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(backup, erro))) {
    vLog.Erro(this, "Não foi possível restaurar a versão anterior de " + pCaminhoExeLocal + ": " + backup.string() +
                        " não foi encontrado.");
    return false;
  }
  std::filesystem::rename(backup, instalado, erro);
  if (erro) {
    vLog.Erro(this, "Não foi possível restaurar a versão anterior de " + pCaminhoExeLocal + ": " + erro.message());
    return false;
  }
  vLog.Debug(this, "Versão anterior restaurada: " + pCaminhoExeLocal);
  return true;
}

void TAtualizacaoAutomaticaService::RecusaVersaoInstalada(const std::string& pComplemento) {
  TVersoesProduto versoes = LeVersoesProduto(PastaVersoesAntigas(), pComplemento);
  if (versoes.Instalada.empty()) return;
  const TFuncoesArquivos funcoes;
  if (funcoes.VersaoEmNumero(versoes.Instalada) > funcoes.VersaoEmNumero(versoes.Recusada))
    versoes.Recusada = versoes.Instalada;
  vLog.Debug(this, "A versão " + versoes.Instalada +
                       " foi recusada e não será instalada novamente. Complemento: " + pComplemento + ".");
  versoes.Instalada = std::exchange(versoes.Anterior, "");
  try {
    GravaVersoesProduto(PastaVersoesAntigas(), pComplemento, versoes);
  } catch (const std::exception& erro) {
    vLog.Erro(this, std::string("Não foi possível registrar a versão recusada: ") + erro.what());
  }
}
