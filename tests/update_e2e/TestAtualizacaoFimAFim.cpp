#include <gtest/gtest.h>

#include <fstream>

#include "EsperaAte.h"
#include "PastaOriel.h"
#include "ZipTeste.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kLimite = 120s;

bool Contem(const std::string& texto, const std::string& trecho) { return texto.find(trecho) != std::string::npos; }

// Processes running the executable `arquivo`, with their command lines.
std::vector<std::string> LinhasDeComando(const fs::path& arquivo) {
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

std::time_t DataDe(const fs::path& arquivo) {
  const auto data = platform::FileModificationTime(arquivo);
  return data ? std::chrono::system_clock::to_time_t(*data) : 0;
}

// Oriel's folder with the stand-in issuer running and answering, and the stand-in update site
// publishing a newer issuer and a newer Oriel: the same programs, packaged a day later.
class AtualizacaoFimAFim : public ::testing::Test {
 protected:
  AtualizacaoFimAFim() : site(pasta / "site"), dataPacotes((std::time(nullptr) / 2) * 2 + 86400) {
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

  void IniciaSite() {
    versoesd = std::make_unique<ProcessoFilho>(
        VERSOESD_EXE, std::vector<std::string>{"--folder", site.string(), "--port", "0", "--download-port", "0"});
    const auto porta = versoesd->EsperaLinha("listening on 127.0.0.1:", 20s);
    const auto portaDownload = versoesd->EsperaLinha("https listening on 127.0.0.1:", 20s);
    ASSERT_TRUE(porta && portaDownload);
    std::ofstream(pasta / "Implantacao.ini", std::ios::app)
        << "\n[ATUALIZACAO]\nWSDL=http://127.0.0.1:" << *porta
        << "/tarvosync/services/WebServiceIntegrador?wsdl\nDOWNLOAD=https://localhost:" << *portaDownload
        << "/documentos/\nNAMESPACE_SERVICO=http://servicos.versoes.oriel.example/\n"
           "NAMESPACE_MODELO=http://modelo.versoes.oriel.example/\nCA="
        << (site / "versoesd-ca.pem").string() << "\n";
  }

  PastaOriel pasta;
  fs::path site;
  std::time_t dataPacotes;
  std::unique_ptr<ProcessoFilho> versoesd;
};

TEST_F(AtualizacaoFimAFim, FirstCycleSwapsTheIssuerAndOrielWhichRestartsWithUpdate) {
  IniciaSite();
  OpcoesProcessoFilho opcoesEmissor;
  opcoesEmissor.PastaTrabalho = pasta.Pasta();
  ProcessoFilho emissor(pasta / "fiscald.exe", {}, opcoesEmissor);
  ASSERT_TRUE(emissor.EsperaLinha("listening on 127.0.0.1:", 20s));
  ProcessoFilho oriel(pasta.Oriel(), {}, pasta.ComoSemTela());
  ASSERT_TRUE(oriel.Iniciou());

  // The issuer is asked to end, swapped with a backup, and started again.
  EXPECT_TRUE(emissor.EsperaTermino(kLimite).has_value()) << pasta.LogOriel();
  EXPECT_TRUE(EsperaAte([&] { return fs::exists(pasta / "VERSOES_OLD/OLD-fiscald.exe"); }, kLimite));
  // The backup appears a moment before the new copy is renamed into place.
  EXPECT_TRUE(EsperaAte([&] { return DataDe(pasta / "fiscald.exe") == dataPacotes; }, kLimite));
  EXPECT_TRUE(EsperaAte([&] { return pasta.EmissoresRodando() == 1; }, kLimite)) << pasta.LogOriel();

  // Oriel swaps itself, starts the new copy with "Update" and ends.
  EXPECT_EQ(oriel.EsperaTermino(kLimite), 0) << pasta.LogOriel();
  EXPECT_TRUE(fs::exists(pasta / "VERSOES_OLD/OLD-Oriel"));
  EXPECT_EQ(DataDe(pasta.Oriel()), dataPacotes);
  EXPECT_TRUE(EsperaAte([&] { return LinhasDeComando(pasta.Oriel()).size() == 1; }, 20s));
  const auto orielNovo = LinhasDeComando(pasta.Oriel());
  ASSERT_EQ(orielNovo.size(), 1u);
  EXPECT_EQ(orielNovo[0], pasta.Oriel().string() + " Update ");

  // The new issuer answers the new Oriel.
  const std::string log = pasta.LogOriel();
  EXPECT_TRUE(Contem(log, "Atualizando versão da API."));
  EXPECT_TRUE(Contem(log, "Versão do monitor atualizada. Reiniciando sistema."));
  EXPECT_TRUE(EsperaAte(
      [&] {
        const std::string agora = pasta.LogOriel();
        const auto depoisDoReinicio = agora.find("Versão do monitor atualizada. Reiniciando sistema.");
        return depoisDoReinicio != std::string::npos &&
               agora.find("TStatusAPI.Disponivel", depoisDoReinicio) != std::string::npos;
      },
      kLimite))
      << pasta.LogOriel();
}

}  // namespace
