#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PastaOriel.h"
#include "ProcessoFilho.h"
#include "ZipTeste.h"
#include "platform/Platform.Paths.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr auto kLimite = 120s;

inline bool Contem(const std::string& texto, const std::string& trecho) {
  return texto.find(trecho) != std::string::npos;
}

// Processes running the executable `arquivo`, with their command lines.
inline std::vector<std::string> LinhasDeComando(const fs::path& arquivo) {
  std::vector<std::string> linhas;
  std::error_code erro;
  for (const auto& entrada : fs::directory_iterator("/proc", erro)) {
    std::error_code semAcesso;
    if (fs::read_symlink(entrada.path() / "exe", semAcesso) != arquivo || semAcesso) continue;
    std::string linha = ReadWholeFile(entrada.path() / "cmdline");
    std::replace(linha.begin(), linha.end(), '\0', ' ');
    linhas.push_back(linha);
  }
  return linhas;
}

inline std::time_t DataDe(const fs::path& arquivo) {
  const auto data = platform::FileModificationTime(arquivo);
  return data ? std::chrono::system_clock::to_time_t(*data) : 0;
}

// Oriel's folder with the stand-in issuer running and answering, and the stand-in update site
// publishing a newer issuer and a newer Oriel: the same programs, packaged a day later.
class UpdateEndToEnd : public ::testing::Test {
 protected:
  UpdateEndToEnd() : site(pasta / "site"), dataPacotes((std::time(nullptr) / 2) * 2 + 86400) {
    fs::create_directories(site / "documentos/fiscald");
    fs::create_directories(site / "documentos/oriel");
    CriaZip(site / "documentos/fiscald/fiscald.zip", {{"fiscald.exe", ReadWholeFile(FISCALD_EXE), dataPacotes}});
    CriaZip(site / "documentos/oriel/Oriel.zip", {{"Oriel", ReadWholeFile(ORIEL_EXE), dataPacotes}});
    WriteWholeFile(site / "versoesd-publicacoes.json", R"({"publicacoes": [
      {"grupo": 10, "complemento": "ATUALIZACAO_API", "versao": "2.0", "descricao": "fiscald", "nome": "fiscald.zip"},
      {"grupo": 10, "complemento": "ATUALIZACAO_MNT", "versao": "v.29.07ea1", "descricao": "oriel", "nome": "Oriel.zip"}
    ]})");
    // Any hour is a good hour, so the swap does not depend on when the test runs.
    WriteWholeFile(pasta / "fiscald-estado.json",
                   R"({"versao": "1.0", "melhorHorarioAtualizacaoSistema": "00:00:00", "processosEmExecucao": false,
                       "processos": "", "filiais": []})");
  }

  // Only the issuer published, from the folder `descricao`, with `campos` (JSON members) added.
  void PublicaSoOEmissor(const std::string& campos, const std::string& descricao = "fiscald") {
    WriteWholeFile(site / "versoesd-publicacoes.json",
                   R"({"publicacoes": [{"grupo": 10, "complemento": "ATUALIZACAO_API", "versao": "2.0",
                       "nome": "fiscald.zip", "descricao": ")" +
                       descricao + "\"" + campos + "}]}");
  }

  // The site started and Oriel's deployment settings pointed at it, with the site's signing key
  // and `outrasChaves` ("KEY=value" lines) in [ATUALIZACAO].
  void IniciaSite(const std::string& outrasChaves = "") {
    versoesd = std::make_unique<ProcessoFilho>(
        VERSOESD_EXE,
        std::vector<std::string>{"--folder", platform::Utf8FromPath(site), "--port", "0", "--download-port", "0"});
    const auto porta = versoesd->EsperaLinha("listening on 127.0.0.1:", 20s);
    const auto portaDownload = versoesd->EsperaLinha("https listening on 127.0.0.1:", 20s);
    ASSERT_TRUE(porta && portaDownload);
    std::ofstream(pasta / "Implantacao.ini", std::ios::app)
        << "\n[ATUALIZACAO]\nWSDL=http://127.0.0.1:" << *porta
        << "/tarvosync/services/WebServiceIntegrador?wsdl\nDOWNLOAD=https://localhost:" << *portaDownload
        << "/documentos/\nNAMESPACE_SERVICO=http://servicos.versoes.oriel.example/\n"
           "NAMESPACE_MODELO=http://modelo.versoes.oriel.example/\nCA="
        << platform::Utf8FromPath(site / "versoesd-ca.pem") << "\nCHAVE_PUBLICA=" << ChavePublicaDoSite() << "\n"
        << outrasChaves;
  }

  std::string ChavePublicaDoSite() const {
    const std::string arquivo = ReadWholeFile(site / "versoesd-assinatura.pub");
    return arquivo.substr(0, arquivo.find('\n'));
  }

  std::unique_ptr<ProcessoFilho> IniciaEmissor() {
    OpcoesProcessoFilho opcoes;
    opcoes.PastaTrabalho = pasta.Pasta();
    auto emissor = std::make_unique<ProcessoFilho>(pasta / "fiscald.exe", std::vector<std::string>{}, opcoes);
    EXPECT_TRUE(emissor->EsperaLinha("listening on 127.0.0.1:", 20s));
    return emissor;
  }

  PastaOriel pasta;
  fs::path site;
  std::time_t dataPacotes;
  std::unique_ptr<ProcessoFilho> versoesd;
};
