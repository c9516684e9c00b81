/*
 * Feeds sequences of status checks, issuer starts and stops and update results to TAvisosOriel,
 * then compares the events that reach the notifier with the texts kept in the history. Both
 * outputs hang on one manual clock and one temporary folder, so certificate dates, the history
 * file's name and its window of days follow from kHoje. What an earlier call reported decides
 * whether a later one is news, so the order of calls is part of each case. The history also keeps
 * entries that raise no notification, such as the first check that finds the issuer up.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Controller.Avisos.h"
#include "ManualClock.h"
#include "TempDir.h"
#include "foundation/Util.DateTime.h"

namespace {

// Stores a copy of each event in order of arrival, so a test can pick one out by its position in
// Eventos.
class NotificadorGravado : public INotificador {
 public:
  void Notifica(const TEventoOriel& pEvento) override {
    std::lock_guard lock(vMutex);
    Eventos.push_back(pEvento);
  }
  std::vector<std::string> Titulos() const {
    std::vector<std::string> titulos;
    for (const auto& evento : Eventos) titulos.push_back(evento.Titulo);
    return titulos;
  }
  std::vector<TEventoOriel> Eventos;

 private:
  std::mutex vMutex;
};

// The hour counts too: the first history line is expected to carry 10:00:00. Adding a whole number
// to it moves the date by that many days.
const TDateTime kHoje = EncodeDateTime({2026, 12, 18, 10, 0, 0, 0});

// A branch whose certificate expires `pDias` days from kHoje.
TDadosStatusFilial Filial(const std::string& pCnpj, int pStatus, int pDias, int pNotas = 0) {
  // The expiry is passed as text without a time of day: 30 days from kHoje becomes 17/01/2027. The
  // name is built from the CNPJ, which gives the "Loja 1 (CNPJ 1)" of the expected texts.
  return {pCnpj, "Loja " + pCnpj, pStatus, 1, FormatDateTime("dd/mm/yyyy", kHoje + pDias), pNotas};
}

TVerificacaoStatus NoAr(std::vector<TDadosStatusFilial> pFiliais = {}) {
  TVerificacaoStatus verificacao;
  verificacao.EmissorRespondeu = true;
  verificacao.Filiais = std::move(pFiliais);
  return verificacao;
}
// Relies on the default values of TVerificacaoStatus to mean an issuer that gave no answer and
// reported no branches.
TVerificacaoStatus ForaDoAr() { return {}; }

class NotificationsTest : public ::testing::Test {
 protected:
  // Members are built in this order, so the clock and folder must stay above historico, and those
  // with the notifier above avisos, which receives them in its constructor.
  ManualClock relogio{kHoje};
  TempDir pasta;
  NotificadorGravado notificador;
  THistoricoEventos historico{pasta.path(), relogio};
  TAvisosOriel avisos{&notificador, historico, relogio};

  std::vector<std::string> TextosDoHistorico() {
    std::vector<std::string> textos;
    for (const auto& linha : historico.Recentes()) textos.push_back(linha.Texto);
    return textos;
  }
};

// Each state is sent three times, so an event raised by the state itself rather than by the change
// into it would show up as a repeated title.
TEST_F(NotificationsTest, EachChangeIsToldOnceAndNothingRepeatsOverThreeChecks) {
  const std::vector<TDadosStatusFilial> normal{Filial("1", 1, 365)};
  const std::vector<TDadosStatusFilial> contingencia{Filial("1", 2, 365, 3)};
  avisos.StatusVerificado(NoAr(normal));
  EXPECT_TRUE(notificador.Eventos.empty()) << "the state found at start is no change";

  for (int i = 0; i < 3; ++i) avisos.StatusVerificado(ForaDoAr());
  // Oriel's own start is told separately from the return: this call gives "reiniciado pelo Oriel",
  // and the first answered check after it gives "de volta ao ar".
  avisos.EmissorIniciadoPeloOriel();
  for (int i = 0; i < 3; ++i) avisos.StatusVerificado(NoAr(normal));
  for (int i = 0; i < 3; ++i) avisos.StatusVerificado(NoAr(contingencia));
  for (int i = 0; i < 3; ++i) avisos.StatusVerificado(NoAr(normal));
  // The issuer goes down from a normal state, but with a diagnosis the title names the cause
  // instead of "fora do ar". The second cause is news even though the issuer never came back in
  // between.
  for (const TDiagnosticoEmissor& diagnostico :
       {TDiagnosticoEmissor{TFalhaEmissor::CredenciaisRecusadas, ""},
        TDiagnosticoEmissor{TFalhaEmissor::PortaDeOutraConta, "usuário 1001 (nc)"}}) {
    TVerificacaoStatus falha = ForaDoAr();
    falha.Diagnostico = diagnostico;
    for (int i = 0; i < 3; ++i) avisos.StatusVerificado(falha);
  }

  EXPECT_EQ(notificador.Titulos(),
            (std::vector<std::string>{"Veltra NFC-e fora do ar", "Veltra NFC-e reiniciado pelo Oriel",
                                      "Veltra NFC-e de volta ao ar", "Filial em contingência",
                                      "Filial de volta à emissão normal", "Credenciais recusadas pelo emissor",
                                      "Porta do emissor ocupada"}));
  // Index 3 is the contingency event, after the outage, restart and return; 5 and 6 are the two
  // diagnosed failures.
  EXPECT_EQ(notificador.Eventos[3].Fato,
            "Loja 1 (CNPJ 1) passou a emitir em contingência off-line; 3 notas aguardam envio.");
  EXPECT_NE(notificador.Eventos[5].Corpo().find("[API] de Implantacao.ini"), std::string::npos);
  EXPECT_NE(notificador.Eventos[6].Corpo().find("usuário 1001 (nc)"), std::string::npos);
  for (const auto& evento : notificador.Eventos) EXPECT_FALSE(evento.Acao.empty()) << evento.Titulo;
}

// The operator's stop silences only the outage that follows it. Once the issuer has answered
// again, the next outage is told as usual.
TEST_F(NotificationsTest, AStopByTheOperatorIsNoNewsButItsReturnIs) {
  avisos.StatusVerificado(NoAr());
  avisos.EmissorFinalizadoPeloOperador();
  avisos.StatusVerificado(ForaDoAr());
  EXPECT_TRUE(notificador.Eventos.empty());
  avisos.StatusVerificado(NoAr());
  avisos.StatusVerificado(ForaDoAr());
  EXPECT_EQ(notificador.Titulos(),
            (std::vector<std::string>{"Veltra NFC-e de volta ao ar", "Veltra NFC-e fora do ar"}));
}

TEST_F(NotificationsTest, AnUpdateTellsItsVersionsAndOutcome) {
  const struct {
    TDesfechoAtualizacao desfecho;
    const char* titulo;
  } casos[] = {{TDesfechoAtualizacao::Instalada, "Atualização instalada"},
               {TDesfechoAtualizacao::Recusada, "Atualização recusada"},
               {TDesfechoAtualizacao::Revertida, "Atualização desfeita"}};
  // Four updates are reported but three events are expected: the one that ends in Falhou reaches
  // the history and UltimaAtualizacao without a notification.
  for (const auto& caso : casos) avisos.AtualizacaoConcluida({"ATUALIZACAO_API", "1.0.0.0", "1.0.0.1", caso.desfecho});
  avisos.AtualizacaoConcluida({"ATUALIZACAO_MNT", "v.29.07ea0", "v.29.07ea1", TDesfechoAtualizacao::Falhou});

  // Stops the test on a wrong count, because the loop below indexes Eventos.
  ASSERT_EQ(notificador.Eventos.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(notificador.Eventos[i].Titulo, casos[i].titulo);
    EXPECT_NE(notificador.Eventos[i].Fato.find("1.0.0.0"), std::string::npos) << notificador.Eventos[i].Fato;
    EXPECT_NE(notificador.Eventos[i].Fato.find("1.0.0.1"), std::string::npos) << notificador.Eventos[i].Fato;
  }
  EXPECT_EQ(notificador.Eventos[0].Fato, "Veltra NFC-e (fiscald.exe) atualizado da versão 1.0.0.0 para a 1.0.0.1.");
  EXPECT_EQ(avisos.UltimaAtualizacao(), TextosDoHistorico().back());
  EXPECT_EQ(TextosDoHistorico().back(), "Atualização de Oriel da versão v.29.07ea0 para a v.29.07ea1 não concluída.");
}

struct CasoCertificado {
  // Used both as the suffix of the test name and, through PrintTo, as the parameter's text in
  // failure messages.
  const char* nome;
  std::vector<int> dias;  // days left at each check
  std::vector<std::string> titulos;
};

void PrintTo(const CasoCertificado& caso, std::ostream* saida) { *saida << caso.nome; }

class CertificateWarningsTest : public NotificationsTest, public ::testing::WithParamInterface<CasoCertificado> {};

TEST_P(CertificateWarningsTest, WarnsAtThirtySevenAndOneDaysAndWhenExpired) {
  // The clock stands still and the expiry date moves instead, so each number is one check with
  // that many days left.
  for (const int dias : GetParam().dias) avisos.StatusVerificado(NoAr({Filial("1", 1, dias)}));
  EXPECT_EQ(notificador.Titulos(), GetParam().titulos);
}

// In the countdown 45 and 31 are silent, 30 warns, 29 and 8 are silent, 7 warns, 6 and 2 are
// silent and 1 warns. A certificate first seen inside a band warns at once with its real number,
// so 2 gives "vence em 2 dias" and the repeats give nothing. Going from -1 to 400 clears what was
// already told, so 30 warns again.
INSTANTIATE_TEST_SUITE_P(
    Table, CertificateWarningsTest,
    ::testing::Values(CasoCertificado{"CountdownDayByDay",
                                      {45, 31, 30, 29, 8, 7, 6, 2, 1, 0, -1, -2},
                                      {"Certificado digital vence em 30 dias", "Certificado digital vence em 7 dias",
                                       "Certificado digital vence amanhã", "Certificado digital vencido"}},
                      CasoCertificado{"FirstSeenTwoDaysBefore",
                                      {2, 2, 2, 1},
                                      {"Certificado digital vence em 2 dias", "Certificado digital vence amanhã"}},
                      CasoCertificado{"FirstSeenExpiredStaysOne", {-3, -3, -3}, {"Certificado digital vencido"}},
                      CasoCertificado{"RenewedStartsAfresh",
                                      {-1, 400, 30},
                                      {"Certificado digital vencido", "Certificado digital vence em 30 dias"}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(NotificationsTest, EachBranchIsWarnedOfItsOwnCertificate) {
  // Five days falls in the seven-day band, -1 is expired and 200 is too far off, so two events
  // come out in branch order. The identical second check adds none.
  avisos.StatusVerificado(NoAr({Filial("1", 1, 5), Filial("2", 1, -1), Filial("3", 1, 200)}));
  avisos.StatusVerificado(NoAr({Filial("1", 1, 5), Filial("2", 1, -1), Filial("3", 1, 200)}));
  ASSERT_EQ(notificador.Eventos.size(), 2u);
  EXPECT_EQ(notificador.Eventos[0].Fato, "O certificado digital de Loja 1 (CNPJ 1) vence em 5 dias (" +
                                             FormatDateTime("dd/mm/yyyy", kHoje + 5) + ").");
  EXPECT_EQ(notificador.Eventos[1].Tipo, TTipoEvento::CertificadoVencido);
  EXPECT_TRUE(notificador.Eventos[1].Grave);
}

// A scripted day: the issuer switched off line, a branch into contingency, a certificate near
// expiry, an update.
TEST_F(NotificationsTest, TheHistoryHoldsTheDayWhateverTheNotifications) {
  avisos.OrielIniciado("v.29.07ea0 (ox)");
  // The first check is no change for the notifier, yet the history opens with "Emissor no ar." for
  // it.
  avisos.StatusVerificado(NoAr({Filial("1", 1, 60)}));
  relogio.Advance(std::chrono::hours(1));
  avisos.StatusVerificado(ForaDoAr());
  avisos.EmissorIniciadoPeloOriel();
  // One check can carry two changes: the issuer's return is written before the branch's
  // contingency. The next check likewise ends the contingency and warns of the certificate at 6
  // days.
  avisos.StatusVerificado(NoAr({Filial("1", 2, 60, 4)}));
  avisos.StatusVerificado(NoAr({Filial("1", 1, 6)}));
  avisos.AtualizacaoConcluida({"ATUALIZACAO_API", "1.0.0.0", "1.0.0.1", TDesfechoAtualizacao::Instalada});
  avisos.EmissorFinalizadoPeloOperador();
  avisos.OrielEncerrado();

  EXPECT_EQ(
      TextosDoHistorico(),
      (std::vector<std::string>{
          "Oriel iniciado, versão v.29.07ea0 (ox).",
          "Emissor no ar.",
          "O emissor de NFC-e parou de responder.",
          "O emissor de NFC-e não respondia e o Oriel o iniciou de novo.",
          "O emissor de NFC-e voltou a responder.",
          "Loja 1 (CNPJ 1) passou a emitir em contingência off-line; 4 notas aguardam envio.",
          "Loja 1 (CNPJ 1) saiu da contingência; nenhuma nota aguarda envio.",
          "O certificado digital de Loja 1 (CNPJ 1) vence em 6 dias (" + FormatDateTime("dd/mm/yyyy", kHoje + 6) + ").",
          "Veltra NFC-e (fiscald.exe) atualizado da versão 1.0.0.0 para a 1.0.0.1.",
          "Emissor finalizado pelo operador.",
          "Oriel encerrado.",
      }));
  // The one-hour advance stays within the same day, so every entry is in the file of 18 December.
  std::ifstream arquivo(pasta.path() / "LogHistoricoOriel20261218.txt");
  std::string primeira;
  std::getline(arquivo, primeira);
  // The first 19 characters are the timestamp from the manual clock, taken before it advanced.
  EXPECT_EQ(primeira.substr(0, 19), "2026-12-18 10:00:00");
  EXPECT_NE(primeira.find(" INFO "), std::string::npos) << primeira;
}

TEST_F(NotificationsTest, TheHistoryShowsYesterdayAndTodayAndDropsWhatIsNinetyDaysOld) {
  historico.Registra("ontem");
  relogio.Advance(std::chrono::hours(24));
  historico.Registra("hoje");
  EXPECT_EQ(TextosDoHistorico(), (std::vector<std::string>{"ontem", "hoje"}));
  // The window is today and yesterday: on this second advance "ontem" is two days old and leaves
  // the list.
  relogio.Advance(std::chrono::hours(24));
  EXPECT_EQ(TextosDoHistorico(), (std::vector<std::string>{"hoje"}));

  // The clock is at 20 December and the ages are counted from the 21st, the day of the next
  // Registra. Ninety days back is then 22 September, which stays, and 91 days back is the 21st,
  // which goes.
  const TDateTime amanha = relogio.Today() + 1;
  const auto arquivo = [&](int pDiasAtras) { return historico.ArquivoDoDia(amanha - pDiasAtras); };
  for (const int dias : {90, 91, 400}) std::ofstream(arquivo(dias)) << "x";
  // Far older than the limit but with another prefix, so it shows that removal goes by the
  // history's own file names.
  std::ofstream(pasta.path() / "LogOriel20200101.txt") << "x";
  relogio.Advance(std::chrono::hours(24));
  // The old files are planted before the clock moves and looked for after this call, the one
  // expected to remove them.
  historico.Registra("amanhã");
  EXPECT_TRUE(std::filesystem::exists(arquivo(90)));
  EXPECT_FALSE(std::filesystem::exists(arquivo(91)));
  EXPECT_FALSE(std::filesystem::exists(arquivo(400)));
  EXPECT_TRUE(std::filesystem::exists(pasta.path() / "LogOriel20200101.txt")) << "the daily log is not the history's";
}

}  // namespace
