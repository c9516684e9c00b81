// Oriel left running against a stand-in issuer that misbehaves: answers with an error and a huge
// body, answers too late, never answers, answers in ISO-8859-1. Over several 20 s checks Oriel must
// keep running and checking, log each failure the same way every time without quoting whole
// answers, start no second issuer, and hold its threads and memory flat. The checks come on Oriel's
// own timer, which no test can shorten, so each phase lasts as few checks as shows the behaviour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "EsperaAte.h"
#include "EstadoFiscald.h"
#include "PastaOriel.h"
#include "UsoDoProcesso.h"
#include "VerificacoesDoLog.h"

namespace {

using namespace std::chrono_literals;

// A check begins 20 s after the previous one ended and lasts at most 30 s (the branch query's
// limit); each wait allows for a slow machine on top.
constexpr auto kPrazoVerificacao = 75s;
// The first check comes 20 s after Oriel's start; a later one starts the issuer if another
// program's issuer was running then.
constexpr auto kPrazoInicioDoEmissor = 100s;
// What one failed check may add to the log, though the issuer's answer is megabytes long.
constexpr std::size_t kMaximoBytesPorVerificacao = 16 * 1024;
// Resident memory may move this much between the first check of a test and its last without being
// a leak: one 3 MB answer kept per check would add more than that over the checks in between.
constexpr long kMargemMemoriaKb = 4 * 1024;
// A check's worker is gone within moments of its last line; this much sampling finds Oriel at rest.
constexpr auto kJanelaDeRepouso = 3s;

constexpr const char* kRotaStatus = "/api/statusAPI";
constexpr const char* kRotaFiliais = "/api/statusEmissaoEmpresas";
constexpr const char* kErroAcentuado = "Operação recusada pela filial São João";

// Exactly one line, starting with `inicio`.
bool SoUmaQueComecaCom(const std::vector<std::string>& linhas, const std::string& inicio) {
  return linhas.size() == 1 && linhas[0].starts_with(inicio);
}

// Control bytes other than the line breaks, as the log must never hold them raw.
bool TemBytesDeControle(const std::string& texto) {
  for (const unsigned char c : texto)
    if ((c < 0x20 && c != '\r' && c != '\n') || c == 0x7F) return true;
  return false;
}

// Every answer of `rota` is `status` with `corpo` instead of the issuer's own.
FalhasFiscald RespostaFixa(const char* rota, int status, std::string corpo, bool iso88591) {
  FalhasFiscald falhas;
  falhas.Status = status;
  falhas.Corpo = std::move(corpo);
  falhas.Iso88591 = iso88591;
  falhas.Rotas = {rota};
  return falhas;
}

// A status 500 whose JSON body carries an accented error (sent in ISO-8859-1), a control byte and
// 3 MB of detail: under the client's size cap, far above what a log line may quote.
FalhasFiscald ErroComCorpoEnorme() {
  const nlohmann::ordered_json corpo{{"error", std::string(kErroAcentuado) + " \x1b[31m"},
                                     {"detalhe", std::string(3 * 1024 * 1024, 'x')}};
  return RespostaFixa(kRotaStatus, 500, corpo.dump(), true);
}

// The issuer refuses the branch list with messages naming the branches, in ISO-8859-1.
FalhasFiscald RecusaDasFiliais() {
  const nlohmann::ordered_json recusa{
      {"retornoValidacao",
       {{"dadosValidos", true},
        {"mensagens", nlohmann::ordered_json::array(
                          {"Padaria São João: certificado vencido", "Café Açaí: sem comunicação com a SEFAZ"})},
        {"sucesso", false}}},
      {"retornoStatusEmissao", nlohmann::ordered_json::array()}};
  return RespostaFixa(kRotaFiliais, 200, recusa.dump(), true);
}

FalhasFiscald Atrasada(const char* rota, int atrasoMs) {
  FalhasFiscald falhas;
  falhas.AtrasoMs = atrasoMs;
  falhas.Rotas = {rota};
  return falhas;
}

FalhasFiscald SemResposta(const char* rota) {
  FalhasFiscald falhas;
  falhas.SemResposta = true;
  falhas.Rotas = {rota};
  return falhas;
}

FalhasFiscald TudoEmIso88591() {
  FalhasFiscald falhas;
  falhas.Iso88591 = true;
  return falhas;
}

class FaultyIssuerTest : public ::testing::Test {
 protected:
  // The two branches have accented names, so an answer in ISO-8859-1 differs from one in UTF-8.
  void GravaEstado(const FalhasFiscald& falhas) const {
    EstadoFiscald()
        .Filial({"11222333000181", "Padaria São João", 1, 1, "31/12/2030", 0})
        .Filial({"11222333000262", "Café Açaí", 2, 2, "01/06/2031", 3})
        .Falhas(falhas)
        .GravaEm(pasta.Pasta());
  }

  void IniciaOriel() {
    oriel = std::make_unique<ProcessoFilho>(pasta.Oriel(), std::vector<std::string>{}, pasta.ComoSemTela());
    ASSERT_TRUE(oriel->Iniciou());
    repouso = std::make_unique<RepousoDoProcesso>(oriel->Pid());
  }

  // The checks after the one that started the issuer, numbered from 1.
  std::vector<Verificacao> Verificacoes() const {
    std::vector<Verificacao> todas = VerificacoesDoLog(pasta.LogOriel());
    todas.erase(todas.begin(), todas.begin() + static_cast<std::ptrdiff_t>(std::min(vInicio, todas.size())));
    return todas;
  }

  // Waits until check `n` (numbered as above) shows `condicao`, sampling Oriel's threads and
  // memory meanwhile; fails the test when Oriel ends or the check does not come.
  void EsperaVerificacao(std::size_t n, const std::function<bool(const Verificacao&)>& condicao) {
    bool encerrou = false;
    const bool veio = EsperaAte(
        [&] {
          repouso->Amostra();
          if (!oriel->Rodando()) return encerrou = true;
          const auto verificacoes = Verificacoes();
          return verificacoes.size() >= n && condicao(verificacoes[n - 1]);
        },
        kPrazoVerificacao);
    ASSERT_FALSE(encerrou) << "Oriel ended during check " << n << ". Log:\n" << pasta.LogOriel();
    ASSERT_TRUE(veio) << "check " << n << " did not come or did not end as expected. Log:\n" << pasta.LogOriel();
  }

  void EsperaLinha(std::size_t n, const std::string& remetente, const std::string& texto) {
    EsperaVerificacao(n, [&](const Verificacao& v) { return v.Tem(remetente, texto); });
  }

  // A check finds no issuer and starts it: the first one, or a later one if another program's
  // "fiscald.exe" was running on the machine then. The faults are on from the issuer's first answer.
  void EsperaEmissorIniciadoPeloOriel() {
    const bool iniciou = EsperaAte(
        [&] {
          const std::vector<Verificacao> todas = VerificacoesDoLog(pasta.LogOriel());
          for (std::size_t n = 1; n <= todas.size(); ++n) {
            if (todas[n - 1].Tem("TfrmPainel", "Executando API pelo VerificaStatusAPI (Indisponivel)")) {
              vInicio = n;
              return true;
            }
          }
          return !oriel->Rodando();
        },
        kPrazoInicioDoEmissor);
    ASSERT_TRUE(iniciou && vInicio > 0) << "Oriel did not start the issuer. Log:\n" << pasta.LogOriel();
    ASSERT_TRUE(EsperaAte([&] { return pasta.EmissoresRodando() == 1; }, 30s)) << pasta.LogOriel();
  }

  // Oriel at rest right after a check that was seen to end.
  UsoDoProcesso RepousoAposVerificacao() {
    repouso->Toma();
    EsperaAte(
        [&] {
          repouso->Amostra();
          return false;
        },
        kJanelaDeRepouso);
    const auto uso = repouso->Toma();
    EXPECT_TRUE(uso.has_value()) << "Oriel is gone";
    return uso.value_or(UsoDoProcesso{});
  }

  // One issuer, started once by Oriel, although it was reachable but failing or silent since.
  void ConfereUmSoEmissor() const {
    EXPECT_EQ(pasta.EmissoresRodando(), 1);
    const std::string log = pasta.LogOriel();
    EXPECT_EQ(Ocorrencias(log, "Executando API: "), 1) << log;
    EXPECT_EQ(Ocorrencias(ReadWholeFile(pasta / "log" / "nfce-api.log"), "Iniciando fiscald"), 1);
  }

  // Every check of a phase failed the same way, logging the same ERRO entries and little else.
  static void ConfereFalhasIguais(const std::vector<Verificacao>& verificacoes, std::size_t primeira,
                                  std::size_t ultima) {
    const std::vector<std::string> erros = verificacoes[primeira - 1].ErrosSemNumeros();
    EXPECT_FALSE(erros.empty());
    for (std::size_t n = primeira; n <= ultima; ++n) {
      const Verificacao& v = verificacoes[n - 1];
      EXPECT_EQ(v.ErrosSemNumeros(), erros) << "check " << n;
      EXPECT_LE(v.Bytes, kMaximoBytesPorVerificacao) << "check " << n;
    }
  }

  static void ConfereUsoEstavel(const UsoDoProcesso& antes, const UsoDoProcesso& depois) {
    EXPECT_EQ(depois.Threads, antes.Threads);
    EXPECT_LE(std::labs(depois.MemoriaKb - antes.MemoriaKb), kMargemMemoriaKb)
        << "resident memory went from " << antes.MemoriaKb << " kB to " << depois.MemoriaKb << " kB";
  }

  PastaOriel pasta;
  std::unique_ptr<ProcessoFilho> oriel;
  std::unique_ptr<RepousoDoProcesso> repouso;
  std::size_t vInicio = 0;  // the check that started the issuer, counted from Oriel's start
};

TEST_F(FaultyIssuerTest, StatusCheckFailingWithAHugeErrorAnswerThenBeyondItsTimeLimit) {
  GravaEstado(ErroComCorpoEnorme());
  IniciaOriel();
  ASSERT_NO_FATAL_FAILURE(EsperaEmissorIniciadoPeloOriel());

  // The panel's own line, once per check, with the error read back from ISO-8859-1.
  const std::string erroDoPainel = std::string("Falha ao consultar status do sistema emissor:\r\n") + kErroAcentuado;
  const auto erroNoPainel = [&](const Verificacao& v) { return v.Conta("ERRO", "TfrmPainel", erroDoPainel) > 0; };
  ASSERT_NO_FATAL_FAILURE(EsperaVerificacao(1, erroNoPainel));
  const UsoDoProcesso aposPrimeira = RepousoAposVerificacao();
  ASSERT_NO_FATAL_FAILURE(EsperaVerificacao(2, erroNoPainel));
  ASSERT_NO_FATAL_FAILURE(EsperaVerificacao(3, erroNoPainel));

  // Answers 1 s after the check's 5 s limit: a check that waited for them would find the issuer on line.
  GravaEstado(Atrasada(kRotaStatus, 6000));
  ASSERT_NO_FATAL_FAILURE(EsperaLinha(4, "TfrmPainel", "StatusAPI.Indisponivel"));
  ASSERT_NO_FATAL_FAILURE(EsperaLinha(5, "TfrmPainel", "StatusAPI.Indisponivel"));
  const UsoDoProcesso aposUltima = RepousoAposVerificacao();

  const std::vector<Verificacao> verificacoes = Verificacoes();
  ConfereFalhasIguais(verificacoes, 1, 3);
  ConfereFalhasIguais(verificacoes, 4, 5);
  for (std::size_t n = 1; n <= 5; ++n) {
    const Verificacao& v = verificacoes[n - 1];
    EXPECT_FALSE(v.Tem("TfrmPainel", "TStatusAPI.Disponivel")) << "check " << n;
    if (n <= 3)
      EXPECT_EQ(v.Conta("ERRO", "TfrmPainel", erroDoPainel), 1u) << "check " << n;
    else
      EXPECT_TRUE(SoUmaQueComecaCom(v.ErrosSemNumeros(), "[TNFCEApi] Falha no método: Status_API. Motivo:\r\n"))
          << "check " << n;
  }
  EXPECT_FALSE(TemBytesDeControle(pasta.LogOriel()));
  ConfereUmSoEmissor();
  ConfereUsoEstavel(aposPrimeira, aposUltima);
}

TEST_F(FaultyIssuerTest, BranchQueryReadInIso88591ThenNeverAnsweredEndsEachCheckByItsLimit) {
  GravaEstado(TudoEmIso88591());
  IniciaOriel();
  ASSERT_NO_FATAL_FAILURE(EsperaEmissorIniciadoPeloOriel());

  ASSERT_NO_FATAL_FAILURE(EsperaLinha(1, "TfrmPainel", "retornoStatusEmissao: 2"));
  const UsoDoProcesso aposPrimeira = RepousoAposVerificacao();
  GravaEstado(RecusaDasFiliais());
  const std::string mensagens = "\rPadaria São João: certificado vencido\rCafé Açaí: sem comunicação com a SEFAZ";
  ASSERT_NO_FATAL_FAILURE(EsperaLinha(2, "TfrmPainel", mensagens));

  GravaEstado(SemResposta(kRotaFiliais));
  const std::string falhaDaConsulta = "Falha no método: METODO_STATUS_EMISSAO_EMPRESAS. Motivo:\r\n";
  ASSERT_NO_FATAL_FAILURE(
      EsperaVerificacao(3, [&](const Verificacao& v) { return v.Conta("ERRO", "TNFCEApi", falhaDaConsulta) > 0; }));
  const UsoDoProcesso aposUltima = RepousoAposVerificacao();
  // The next check still comes, and waits on the branch query in its turn.
  ASSERT_NO_FATAL_FAILURE(EsperaLinha(4, "TfrmPainel", "Verificando status das filiais"));

  const std::vector<Verificacao> verificacoes = Verificacoes();
  EXPECT_TRUE(verificacoes[0].Tem("TfrmPainel", "TStatusAPI.Disponivel"));
  EXPECT_TRUE(verificacoes[0].DoNivel("ERRO").empty()) << pasta.LogOriel();
  EXPECT_TRUE(verificacoes[1].DoNivel("ERRO").empty()) << pasta.LogOriel();
  EXPECT_FALSE(verificacoes[1].Tem("TfrmPainel", "retornoStatusEmissao: 0")) << "a refused list emptied the grid";
  const Verificacao& semResposta = verificacoes[2];
  EXPECT_TRUE(semResposta.Tem("TfrmPainel", "TStatusAPI.Disponivel"));
  EXPECT_TRUE(SoUmaQueComecaCom(semResposta.ErrosSemNumeros(), "[TNFCEApi] " + falhaDaConsulta)) << pasta.LogOriel();
  EXPECT_LE(semResposta.Bytes, kMaximoBytesPorVerificacao);
  ConfereUmSoEmissor();
  ConfereUsoEstavel(aposPrimeira, aposUltima);

  // A stop ends Oriel without waiting out the branch query held by the issuer.
  oriel->EnviaSinal(SIGTERM);
  EXPECT_EQ(oriel->EsperaTermino(20s), std::optional<int>(0)) << pasta.LogOriel();
  EXPECT_NE(pasta.LogOriel().find("**** Log finalizado ****"), std::string::npos);
}

}  // namespace
