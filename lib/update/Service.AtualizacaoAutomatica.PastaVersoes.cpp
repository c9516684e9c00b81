// Installation from a versions folder (VERSOES_N, or the network folder the company database
// names). No flow of the monitor calls these.
#include <filesystem>

#include "foundation/Util.Funcoes.Arquivos.h"
#include "foundation/Util.LogArquivo.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "platform/Platform.Paths.h"

namespace {

// Ends in a separator so that callers can append a name directly: "/opt/app/monitor" gives
// "/opt/app/". For an executable in the root the parent is already "/", and no second separator is
// added.
std::string PastaDoExecutavel(const std::string& pCaminhoExeLocal) {
  std::string pasta = platform::Utf8FromPath(platform::PathFromUtf8(pCaminhoExeLocal).parent_path());
  return pasta.ends_with('/') || pasta.ends_with('\\') ? pasta : pasta + '/';
}

std::string NomeDoArquivo(const std::string& pCaminho) {
  return platform::Utf8FromPath(platform::PathFromUtf8(pCaminho).filename());
}

}  // namespace

// An absent provider and one that throws a std::exception end the same way, in an empty string,
// which TemNovaVersaoLocal then reports as a path not informed.
std::string TAtualizacaoAutomaticaService::CaminhoVersoesDoBancoDeDados() {
  if (!vPastaVersoesDoBanco) return "";
  try {
    return vPastaVersoesDoBanco();
  } catch (const std::exception& erro) {
    vLog.Erro(this, std::string("Erro ao buscar caminho de novas versões:") + erro.what());
    return "";
  }
}

// pCaminhoVersoes is an output and is filled before the checks, so it holds a value even when the
// result is false. AtualizaVersaoLocal builds the source path from it.
bool TAtualizacaoAutomaticaService::TemNovaVersaoLocal(const std::string& pCaminhoExeLocal,
                                                       std::string& pCaminhoVersoes, bool pUtilizaCaminhoFixo) {
  vLog.Debug(this, "Validando se tem nova versão.");
  pCaminhoVersoes =
      pUtilizaCaminhoFixo ? PastaDoExecutavel(pCaminhoExeLocal) + "VERSOES_N/" : CaminhoVersoesDoBancoDeDados();
  if (pCaminhoVersoes.find_first_not_of(" \t") == std::string::npos) {
    vLog.Erro(this, "Caminho de versões não informado.");
    return false;
  }
  // Must come before PastaVersoesAntigas is used, because that folder is derived from this shared
  // path. The new path stays in force after the call.
  SetCaminhoPastaLocal(PastaDoExecutavel(pCaminhoExeLocal));
  if (!std::filesystem::exists(platform::PathFromUtf8(PastaVersoesAntigas()))) {
    vLog.Debug(this, "Criando diretório VERSOES_OLD");
    std::error_code erro;
    std::filesystem::create_directory(platform::PathFromUtf8(PastaVersoesAntigas()), erro);
  }
  // The two parts are joined as they are, so a path from the database has to bring its own final
  // separator; the fixed folder already ends in "/".
  const std::string daRede = pCaminhoVersoes + NomeDoArquivo(pCaminhoExeLocal);
  if (!std::filesystem::exists(platform::PathFromUtf8(daRede))) {
    vLog.Debug(this, "Executável da rede: " + daRede + ". Não foi encontrado.");
    return false;
  }
  return EMaisNovoQueOLocal(daRede, pCaminhoExeLocal, "da rede");
}

// The result tells only whether the executable was installed. The result flags are cleared on both
// ways out, and an exception is passed on to the caller after that.
bool TAtualizacaoAutomaticaService::AtualizaVersaoLocal(const std::string& pCaminhoExeLocal, bool pUtilizaCaminhoFixo) {
  bool instalado = false;
  try {
    std::string pastaVersoes;
    if (!TemNovaVersaoLocal(pCaminhoExeLocal, pastaVersoes, pUtilizaCaminhoFixo)) {
      vLog.Debug(this, "Processo de atualização não será realizado.");
    } else {
      const std::string daRede = pastaVersoes + NomeDoArquivo(pCaminhoExeLocal);
      instalado = InstalaExecutavel(pCaminhoExeLocal, daRede);
      std::error_code erro;
      // The source is deleted only once it has been installed, so a failed attempt leaves it in
      // place. A failed deletion goes into erro and does not change the result.
      if (instalado) std::filesystem::remove(platform::PathFromUtf8(daRede), erro);
    }
  } catch (...) {
    LimpaResultados();
    throw;
  }
  LimpaResultados();
  return instalado;
}
