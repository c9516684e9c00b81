// Installation of a downloaded executable, with its backup in VERSOES_OLD.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Util.Funcoes.Arquivos.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.PrivateFiles.h"
#include "update/Model.Produtos.h"
#include "update/Pacote.Verificacao.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "Pacote.Ficha.h"
#include "Versoes.Instaladas.h"

namespace {

// Modification time at the two-second resolution of FAT dates, so a copy that went through a
// ZIP archive compares equal to its source.
long long DataFat(const std::filesystem::path& arquivo) {
  const auto data = platform::FileModificationTime(arquivo);
  if (!data) throw Exception("Não foi possível ler a data do arquivo " + platform::Utf8FromPath(arquivo));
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
  if (!origem) throw Exception("Não foi possível abrir o arquivo " + platform::Utf8FromPath(pOrigem));
  std::filesystem::path copia;
  std::unique_ptr<std::FILE, FechaArquivo> destino(platform::CreateUniqueFile(pPasta, pPrefixo, copia));
  if (!destino) throw Exception("Não foi possível criar um arquivo em " + platform::Utf8FromPath(pPasta));
  std::vector<char> bloco(1 << 20);
  bool ok = true;
  for (std::size_t lidos; ok && (lidos = std::fread(bloco.data(), 1, bloco.size(), origem.get())) > 0;)
    ok = std::fwrite(bloco.data(), 1, lidos, destino.get()) == lidos;
  ok = ok && !std::ferror(origem.get());
  if (std::fclose(destino.release()) != 0 || !ok) {
    std::error_code ignorado;
    std::filesystem::remove(copia, ignorado);
    throw Exception("Não foi possível copiar " + platform::Utf8FromPath(pOrigem) + " para " +
                    platform::Utf8FromPath(pPasta));
  }
  return copia;
}

// Keeps the installed file as the backup without ever leaving the installed path empty: a second
// name for it (or a copy where that cannot be made) is renamed over the previous backup.
void GuardaBackup(const std::filesystem::path& pInstalado, const std::filesystem::path& pBackup,
                  const TPassoArquivos& pPasso) {
  std::error_code erro;
  const std::filesystem::path guardando =
      pBackup.parent_path() / platform::PathFromUtf8(".guardando-" + platform::Utf8FromPath(pBackup.filename()));
  std::filesystem::remove(guardando, erro);
  pPasso("backup anterior interrompido removido");
  std::filesystem::create_hard_link(pInstalado, guardando, erro);
  if (erro) {
    try {
      std::filesystem::rename(CopiaSemSeguirLinks(pInstalado, pBackup.parent_path(), ".guardando-"), guardando);
      erro.clear();
    } catch (const std::exception&) {
      return;  // as with a move that fails: not reported, the installation goes on
    }
  }
  pPasso("backup preparado");
  std::filesystem::rename(guardando, pBackup, erro);
  // Renaming a link onto another link of the same file (a backup kept by a cycle stopped after
  // it) changes nothing and leaves the source name.
  std::filesystem::remove(guardando, erro);
  pPasso("backup no lugar");
}

// The prefix of an executable that stepped aside for its new version while it was running.
constexpr std::string_view kPrefixoSubstituido = ".substituido-";

// Renames `pNovo` over `pInstalado`. Windows refuses to rename over a program that is running (Oriel
// replacing itself) but lets the running file be renamed: there it steps aside under a name the next
// cycle removes, once that program has ended, and the new file takes its place. Raises the refusal
// of the first rename when the way round fails too, with the installed file back in its place.
void PoeNoLugar(const std::filesystem::path& pNovo, const std::filesystem::path& pInstalado) {
  std::error_code recusa;
  std::filesystem::rename(pNovo, pInstalado, recusa);
  if (!recusa) return;
  std::filesystem::path deLado;
  std::FILE* reserva = platform::CreateUniqueFile(
      pInstalado.parent_path(), std::string(kPrefixoSubstituido) + platform::Utf8FromPath(pInstalado.filename()) + "-",
      deLado);
  if (!reserva) throw std::filesystem::filesystem_error("cannot rename", pNovo, pInstalado, recusa);
  // The name is kept closed: Windows renames nothing over a file that is open.
  std::fclose(reserva);
  std::error_code erro;
  std::filesystem::rename(pInstalado, deLado, erro);
  if (erro) {
    std::filesystem::remove(deLado, erro);
    throw std::filesystem::filesystem_error("cannot rename", pNovo, pInstalado, recusa);
  }
  std::filesystem::rename(pNovo, pInstalado, erro);
  if (!erro) return;
  std::filesystem::rename(deLado, pInstalado, erro);
  throw std::filesystem::filesystem_error("cannot rename", pNovo, pInstalado, recusa);
}

// Leftovers of a cycle that was stopped halfway (a crash, a power cut): temporaries of a download,
// an extraction, a record, a backup or a copy about to be installed, and a record whose file is
// gone. Cycles run one at a time, so none of these belongs to a live one.
bool SobraInterrompida(const std::filesystem::path& pEntrada, const std::string& pPrefixoCopia) {
  const std::string nome = platform::Utf8FromPath(pEntrada.filename());
  if (nome.starts_with(".baixando-") || nome.starts_with(".extraindo-") || nome.starts_with(".guardando-") ||
      nome.starts_with(pPrefixoCopia) || nome.starts_with(kPrefixoSubstituido))
    return true;
  if (nome.starts_with(".") && nome.find(".verificado.") != std::string::npos) return true;
  std::error_code erro;
  return nome.ends_with(".verificado") &&
         !std::filesystem::exists(std::filesystem::symlink_status(
             pEntrada.parent_path() /
                 platform::PathFromUtf8(nome.substr(0, nome.size() - std::string(".verificado").size())),
             erro));
}

std::string PastaCom(const std::filesystem::path& arquivo) {
  std::string pasta = platform::Utf8FromPath(arquivo.parent_path());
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
  const std::filesystem::path instalado(platform::PathFromUtf8(pCaminhoExeLocal));
  SetCaminhoPastaLocal(PastaCom(instalado));
  RemoveSobrasInterrompidas(instalado);
  vLog.Debug(this, "Executável local: " + pCaminhoExeLocal);
  const std::string novo = PastaVersoesNovas() + platform::Utf8FromPath(instalado.filename());
  vLog.Debug(this, "Executável baixado: " + novo);
  std::error_code erro;
  if (!std::filesystem::exists(std::filesystem::symlink_status(platform::PathFromUtf8(novo), erro))) {
    vLog.Debug(this, "Executável baixado: " + novo + ". Não foi encontrado.");
    return false;
  }
  if (ConcluiInstalacaoInterrompida(novo, instalado) || !NovoExecutavelVerificado(novo)) return false;
  if (!std::filesystem::exists(instalado, erro)) {
    vLog.Debug(this, "Executável local não encontrado: o executável baixado será instalado.");
    return true;
  }
  return EMaisNovoQueOLocal(novo, pCaminhoExeLocal, "baixado");
}

// Removes what an interrupted cycle left in VERSOES_N, VERSOES_OLD and beside the executable, in
// the folders that cannot be redirected only.
void TAtualizacaoAutomaticaService::RemoveSobrasInterrompidas(const std::filesystem::path& pInstalado) {
  const std::string prefixoCopia = ".novo-" + platform::Utf8FromPath(pInstalado.filename()) + "-";
  for (const std::filesystem::path& pasta :
       {platform::PathFromUtf8(PastaVersoesNovas()).parent_path(),
        platform::PathFromUtf8(PastaVersoesAntigas()).parent_path(), pInstalado.parent_path()}) {
    std::error_code erro;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(pasta, erro)) ||
        !platform::UnsafeFolderReason(pasta).empty())
      continue;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta, erro)) {
      if (!SobraInterrompida(entrada.path(), prefixoCopia)) continue;
      std::error_code falha;
      std::filesystem::remove_all(entrada.path(), falha);
      vLog.Debug(this, "Sobra de uma atualização interrompida removida: " + platform::Utf8FromPath(entrada.path()) +
                           (falha ? " (falhou: " + falha.message() + ")" : ""));
    }
  }
}

// A waiting copy that is already the installed file, to its date, was installed by a cycle stopped
// before it recorded the version or removed the copy: the install is completed instead of
// repeated. (A package of the same bytes dated later is a newer copy like any other.)
bool TAtualizacaoAutomaticaService::ConcluiInstalacaoInterrompida(const std::string& pNovo,
                                                                  const std::filesystem::path& pInstalado) {
  const std::optional<TFichaPacote> ficha = LeFicha(platform::PathFromUtf8(pNovo));
  std::error_code erro;
  if (!ficha || ficha->Produto != ProdutoDoExecutavel(pInstalado) ||
      !std::filesystem::is_regular_file(std::filesystem::symlink_status(pInstalado, erro)) ||
      DataFat(pInstalado) != DataFat(platform::PathFromUtf8(pNovo)) ||
      !ConfereComFicha(platform::PathFromUtf8(pNovo), *ficha) || Sha256DoArquivo(pInstalado) != ficha->Sha256)
    return false;
  platform::CreatePrivateFolder(platform::PathFromUtf8(PastaVersoesAntigas()).parent_path());
  TVersoesProduto versoes = LeVersoesProduto(platform::PathFromUtf8(PastaVersoesAntigas()), ficha->Produto);
  if (versoes.Instalada != ficha->Versao) {
    versoes.Anterior = std::exchange(versoes.Instalada, ficha->Versao);
    GravaVersoesProduto(platform::PathFromUtf8(PastaVersoesAntigas()), ficha->Produto, versoes);
  }
  std::filesystem::remove(platform::PathFromUtf8(pNovo), erro);
  std::filesystem::remove(CaminhoFicha(platform::PathFromUtf8(pNovo)), erro);
  vLog.Debug(this, "O executável baixado " + pNovo + " já estava instalado: a atualização interrompida foi concluída.");
  return true;
}

// A waiting executable is installed only as it was staged, only over the executable of the product
// it was published for, and only above that product's version installed last and any refused one;
// otherwise it is removed with its record and one ERRO line.
bool TAtualizacaoAutomaticaService::NovoExecutavelVerificado(const std::string& pNovo) {
  const std::optional<TFichaPacote> ficha = LeFicha(platform::PathFromUtf8(pNovo));
  std::string motivo;
  if (!ficha) {
    motivo = "não tem registro de verificação";
  } else if (!ConfereComFicha(platform::PathFromUtf8(pNovo), *ficha)) {
    motivo = "não confere com o pacote verificado";
  } else if (ficha->Produto != ProdutoDoExecutavel(pNovo)) {
    motivo = "foi publicado para " + ficha->Produto + ", não para " +
             platform::Utf8FromPath(platform::PathFromUtf8(pNovo).filename());
  } else {
    const TVersoesProduto versoes = LeVersoesProduto(platform::PathFromUtf8(PastaVersoesAntigas()), ficha->Produto);
    const TFuncoesArquivos funcoes;
    const int versao = funcoes.VersaoEmNumero(ficha->Versao);
    if (!versoes.Instalada.empty() && versao <= funcoes.VersaoEmNumero(versoes.Instalada))
      motivo = "tem a versão " + ficha->Versao + ", que não é mais nova que a instalada (" + versoes.Instalada + ")";
    else if (!versoes.Recusada.empty() && versao <= funcoes.VersaoEmNumero(versoes.Recusada))
      motivo = "tem a versão " + ficha->Versao + ", que não é mais nova que a recusada (" + versoes.Recusada + ")";
  }
  if (motivo.empty()) return true;
  std::error_code ignorado;
  std::filesystem::remove(platform::PathFromUtf8(pNovo), ignorado);
  std::filesystem::remove(CaminhoFicha(platform::PathFromUtf8(pNovo)), ignorado);
  vLog.Erro(this, "O executável baixado " + pNovo + " " + motivo + " e foi removido.");
  return false;
}

// Compares the dates of the two executables; `pOrigem` names where the new one is ("baixado", "da rede").
bool TAtualizacaoAutomaticaService::EMaisNovoQueOLocal(const std::string& pNovo, const std::string& pCaminhoExeLocal,
                                                       const std::string& pOrigem) {
  const long long dataInstalado = DataFat(platform::PathFromUtf8(pCaminhoExeLocal));
  const long long dataNovo = DataFat(platform::PathFromUtf8(pNovo));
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
  const std::filesystem::path instalado(platform::PathFromUtf8(pCaminhoExeLocal));
  SetCaminhoPastaLocal(PastaCom(instalado));
  const std::string novo = PastaVersoesNovas() + platform::Utf8FromPath(instalado.filename());
  const std::optional<TFichaPacote> ficha = LeFicha(platform::PathFromUtf8(novo));
  if (!ficha || !InstalaExecutavel(pCaminhoExeLocal, novo)) return false;
  // The version is recorded while the copy is still there, so a crash in between is completed by
  // the next cycle rather than leaving an installed version unrecorded.
  TVersoesProduto versoes = LeVersoesProduto(platform::PathFromUtf8(PastaVersoesAntigas()), ficha->Produto);
  versoes.Anterior = std::exchange(versoes.Instalada, ficha->Versao);
  GravaVersoesProduto(platform::PathFromUtf8(PastaVersoesAntigas()), ficha->Produto, versoes);
  Passo("versão registrada");
  std::error_code ignorado;
  std::filesystem::remove(platform::PathFromUtf8(novo), ignorado);
  Passo("cópia baixada removida");
  std::filesystem::remove(CaminhoFicha(platform::PathFromUtf8(novo)), ignorado);
  Passo("registro removido");
  return true;
}

// Keeps the installed executable in VERSOES_OLD and puts `pNovo` in its place; the caller deletes
// `pNovo`. A running executable can be replaced this way, which is how Oriel replaces itself.
bool TAtualizacaoAutomaticaService::InstalaExecutavel(const std::string& pCaminhoExeLocal, const std::string& pNovo) {
  const std::filesystem::path instalado(platform::PathFromUtf8(pCaminhoExeLocal));
  const std::filesystem::path pastaAntigas = platform::PathFromUtf8(PastaVersoesAntigas());
  std::error_code erro;
  if (!std::filesystem::exists(pastaAntigas)) {
    vLog.Debug(this, "Criando diretório VERSOES_OLD");
    platform::CreatePrivateFolder(pastaAntigas.parent_path());
  }
  const std::string backup = platform::Utf8FromPath(
      pastaAntigas / platform::PathFromUtf8("OLD-" + platform::Utf8FromPath(instalado.filename())));
  if (!CopiaNovoExecutavel(pNovo, pCaminhoExeLocal, backup)) return false;
  vLog.Debug(this, "Atualização concluída.");
  return true;
}

// Copies the new executable beside the installed one under a temporary name, with the installed
// one's permissions and the new one's date; keeps the installed one as the backup; then renames
// the copy over it. At every moment the executable's path holds the whole old or the whole new file.
bool TAtualizacaoAutomaticaService::CopiaNovoExecutavel(const std::string& pNovo, const std::string& pInstalado,
                                                        const std::string& pBackup) {
  namespace fs = std::filesystem;
  const fs::path instalado(platform::PathFromUtf8(pInstalado));
  std::error_code erro;
  const fs::perms permissoes = fs::status(instalado, erro).permissions();
  fs::path temporario;
  try {
    temporario = CopiaSemSeguirLinks(platform::PathFromUtf8(pNovo), instalado.parent_path(),
                                     ".novo-" + platform::Utf8FromPath(instalado.filename()) + "-");
    Passo("cópia temporária gravada");
    if (permissoes != fs::perms::unknown) fs::permissions(temporario, permissoes);
    Passo("permissões da cópia");
    if (const auto data = platform::FileModificationTime(platform::PathFromUtf8(pNovo)))
      platform::SetFileModificationTime(temporario, *data);
    Passo("data da cópia");
    if (fs::exists(fs::symlink_status(instalado, erro)))
      GuardaBackup(instalado, platform::PathFromUtf8(pBackup), [this](std::string_view pPasso) { Passo(pPasso); });
    PoeNoLugar(temporario, instalado);
    Passo("cópia no lugar do executável");
    return true;
  } catch (const std::exception& falha) {
    if (!temporario.empty()) fs::remove(temporario, erro);
    vLog.Erro(this, "Falha ao copiar o executável baixado " + pNovo + " para " + pInstalado + ": " + falha.what() +
                        ". O executável anterior continua instalado.");
    return false;
  }
}

bool TAtualizacaoAutomaticaService::RestauraVersaoAnterior(const std::string& pCaminhoExeLocal) {
  const std::filesystem::path instalado(platform::PathFromUtf8(pCaminhoExeLocal));
  SetCaminhoPastaLocal(PastaCom(instalado));
  const std::filesystem::path backup = platform::PathFromUtf8(PastaVersoesAntigas()) /
                                       platform::PathFromUtf8("OLD-" + platform::Utf8FromPath(instalado.filename()));
  std::error_code erro;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(backup, erro))) {
    vLog.Erro(this, "Não foi possível restaurar a versão anterior de " + pCaminhoExeLocal + ": " +
                        platform::Utf8FromPath(backup) + " não foi encontrado.");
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
  TVersoesProduto versoes = LeVersoesProduto(platform::PathFromUtf8(PastaVersoesAntigas()), pComplemento);
  if (versoes.Instalada.empty()) return;
  const TFuncoesArquivos funcoes;
  if (funcoes.VersaoEmNumero(versoes.Instalada) > funcoes.VersaoEmNumero(versoes.Recusada))
    versoes.Recusada = versoes.Instalada;
  vLog.Debug(this, "A versão " + versoes.Instalada +
                       " foi recusada e não será instalada novamente. Complemento: " + pComplemento + ".");
  versoes.Instalada = std::exchange(versoes.Anterior, "");
  try {
    GravaVersoesProduto(platform::PathFromUtf8(PastaVersoesAntigas()), pComplemento, versoes);
  } catch (const std::exception& erro) {
    vLog.Erro(this, std::string("Não foi possível registrar a versão recusada: ") + erro.what());
  }
}
