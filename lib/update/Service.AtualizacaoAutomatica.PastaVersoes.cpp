// Installation from a versions folder (VERSOES_N, or the network folder the company database
// names) and the version record in an INI file. No flow of the monitor calls these.
#include <filesystem>

#include "data/Util.CaminhoVersoes.h"
#include "data/Util.Conexao.h"
#include "foundation/Util.Funcoes.Arquivos.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Ini.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "platform/Platform.Paths.h"

namespace {

std::string PastaDoExecutavel(const std::string& pCaminhoExeLocal) {
  std::string pasta = platform::Utf8FromPath(platform::PathFromUtf8(pCaminhoExeLocal).parent_path());
  return pasta.ends_with('/') || pasta.ends_with('\\') ? pasta : pasta + '/';
}

std::string NomeDoArquivo(const std::string& pCaminho) {
  return platform::Utf8FromPath(platform::PathFromUtf8(pCaminho).filename());
}

constexpr const char* kSecaoVersao = "SISTEMA";
constexpr const char* kChaveVersao = "VERSAO";

}  // namespace

std::string TAtualizacaoAutomaticaService::CaminhoVersoesDoBancoDeDados() {
  if (!vConexao) return "";
  try {
    const auto banco = vConexao->CreateConnection();
    return banco ? CaminhoVersoesDoBanco(*banco) : "";
  } catch (const std::exception& erro) {
    vLog.Erro(this, std::string("Erro ao buscar caminho de novas versões:") + erro.what());
    return "";
  }
}

bool TAtualizacaoAutomaticaService::TemNovaVersaoLocal(const std::string& pCaminhoExeLocal,
                                                       std::string& pCaminhoVersoes, bool pUtilizaCaminhoFixo) {
  vLog.Debug(this, "Validando se tem nova versão.");
  pCaminhoVersoes =
      pUtilizaCaminhoFixo ? PastaDoExecutavel(pCaminhoExeLocal) + "VERSOES_N/" : CaminhoVersoesDoBancoDeDados();
  if (pCaminhoVersoes.find_first_not_of(" \t") == std::string::npos) {
    vLog.Erro(this, "Caminho de versões não informado.");
    return false;
  }
  SetCaminhoPastaLocal(PastaDoExecutavel(pCaminhoExeLocal));
  if (!std::filesystem::exists(platform::PathFromUtf8(PastaVersoesAntigas()))) {
    vLog.Debug(this, "Criando diretório VERSOES_OLD");
    std::error_code erro;
    std::filesystem::create_directory(platform::PathFromUtf8(PastaVersoesAntigas()), erro);
  }
  const std::string daRede = pCaminhoVersoes + NomeDoArquivo(pCaminhoExeLocal);
  if (!std::filesystem::exists(platform::PathFromUtf8(daRede))) {
    vLog.Debug(this, "Executável da rede: " + daRede + ". Não foi encontrado.");
    return false;
  }
  return EMaisNovoQueOLocal(daRede, pCaminhoExeLocal, "da rede");
}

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
      if (instalado) std::filesystem::remove(platform::PathFromUtf8(daRede), erro);
    }
  } catch (...) {
    LimpaResultados();
    throw;
  }
  LimpaResultados();
  return instalado;
}

void TAtualizacaoAutomaticaService::AtualizaVersaoSistemaINI(const std::string& pINI) {
  if (pINI.empty()) return;
  try {
    platform::IniFile(platform::PathFromUtf8(pINI)).WriteString(kSecaoVersao, kChaveVersao, VersaoSistema);
  } catch (const std::exception& erro) {
    vLog.Alerta(this, "Não foi possível gravar a versão do sistema em " + pINI + ": " + erro.what());
  }
}

bool TAtualizacaoAutomaticaService::ValidaVersaoSistemaINI(const std::string& pINI) {
  if (pINI.empty()) return false;
  std::string registrada = platform::IniFile(platform::PathFromUtf8(pINI)).ReadString(kSecaoVersao, kChaveVersao, "");
  if (registrada.empty()) {
    AtualizaVersaoSistemaINI(pINI);
    registrada = VersaoSistema;
  }
  const TFuncoesArquivos funcoes;
  return funcoes.VersaoEmNumero(VersaoSistema) >= funcoes.VersaoEmNumero(registrada);
}
