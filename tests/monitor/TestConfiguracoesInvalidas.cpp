/*
 * Puts unusable settings files in the test folder, opens the panel on them and counts how often
 * the complaint appears. Standard error is diverted before the panel is created, so a complaint
 * made during creation is counted too. Each case then goes from broken to mended and back to
 * broken.
 */
#include <iostream>
#include <sstream>

#include "PanelTest.h"
#include "platform/Platform.Paths.h"

// An "Oriel.ini" that cannot be used is told once, with its name and why: in the log when the
// log is on, else on standard error.
namespace {

class CapturaErroPadrao {
 public:
  // vTexto must stay declared before vAnterior: members are built in that order, so the buffer
  // exists when rdbuf installs it and hands back the old one.
  CapturaErroPadrao() : vAnterior(std::cerr.rdbuf(vTexto.rdbuf())) {}
  ~CapturaErroPadrao() { std::cerr.rdbuf(vAnterior); }
  std::string Texto() const { return vTexto.str(); }

 private:
  std::ostringstream vTexto;
  std::streambuf* vAnterior;
};

int Ocorrencias(const std::string& texto, const std::string& trecho) {
  int total = 0;
  for (auto pos = texto.find(trecho); pos != std::string::npos; pos = texto.find(trecho, pos + 1)) ++total;
  return total;
}

struct CasoArquivo {
  const char* nome;
  std::string conteudo;
  const char* motivo;
  bool logLigado;
};

void PrintTo(const CasoArquivo& caso, std::ostream* saida) { *saida << caso.nome; }

class InvalidSettings : public PanelTest, public ::testing::WithParamInterface<CasoArquivo> {};

TEST_P(InvalidSettings, OneLineWithNameAndReasonOnlyOnce) {
  const CasoArquivo& caso = GetParam();
  WriteWholeFile(pasta / "Oriel.ini", caso.conteudo);
  CapturaErroPadrao erroPadrao;
  Cria();
  for (int i = 0; i < 4; ++i) painel->FormActivate();

  const std::string linha =
      "Arquivo de configurações inválido: " + platform::Utf8FromPath(pasta / "Oriel.ini") + ": " + caso.motivo;
  EXPECT_EQ(log.Arquivo().LogAtivo(), caso.logLigado);
  EXPECT_EQ(Ocorrencias(erroPadrao.Texto(), linha), caso.logLigado ? 0 : 1) << erroPadrao.Texto();
  log.Arquivo().Flush();
  EXPECT_EQ(Ocorrencias(ReadWholeFile(platform::PathFromUtf8(log.Arquivo().NomeLog())), linha), caso.logLigado ? 1 : 0);

  // Mended, it is quiet; broken again, it is told again.
  WriteWholeFile(pasta / "Oriel.ini", "[CONFIG]\nGERARLOG=0\n");
  painel->FormActivate();
  WriteWholeFile(pasta / "Oriel.ini", caso.conteudo);
  painel->FormActivate();
  painel->FormActivate();
  log.Arquivo().Flush();
  // One complaint from the first round and one from this round make 2, in whichever place each
  // landed; the second activation after the file broke again must add none.
  EXPECT_EQ(Ocorrencias(erroPadrao.Texto(), linha) +
                Ocorrencias(ReadWholeFile(platform::PathFromUtf8(log.Arquivo().NomeLog())), linha),
            2);
}

// The length goes with the raw bytes because the first content begins with a zero byte, where a C
// string would end: 4 bytes plus 8 of text make 12.
const CasoArquivo kArquivos[] = {
    {"Binary", std::string("\x00\x01\xFF\xFE garbage", 12), "o conteúdo não é texto de um arquivo INI", false},
    {"NoSection", "ENDERECOAPI=http://x\n", "falta a seção [CONFIG]", false},
    {"GarbageWithTheLogOn", std::string("[CONFIG]\nGERARLOG=1\n\x01\x02\n", 23),
     "o conteúdo não é texto de um arquivo INI", true},
};

INSTANTIATE_TEST_SUITE_P(Files, InvalidSettings, ::testing::ValuesIn(kArquivos),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
