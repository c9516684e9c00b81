// Oriel's notifications as a real desktop shows them: a private session bus, an X server and
// Debian's notification daemon (dunst); what the daemon was asked to show is read off the bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "AplicacaoOffscreen.h"
#include "Controller.Avisos.h"
#include "EsperaAte.h"
#include "ManualClock.h"
#include "ProcessoFilho.h"
#include "TempDir.h"
#include "View.Notificador.Qt.h"
#include "platform/Platform.Paths.h"

namespace {

// Applies to each wait on its own, not to the test as a whole.
constexpr auto kLimite = std::chrono::seconds(20);

// Reads the file afresh on every poll. A file that cannot be opened gives an empty string, which
// the callers take as nothing there yet.
std::string LeArquivo(const std::filesystem::path& pArquivo) {
  std::ifstream arquivo(pArquivo);
  std::stringstream conteudo;
  conteudo << arquivo.rdbuf();
  return conteudo.str();
}

// The summaries of the Notify calls in dbus-monitor's output, in order: the fourth string
// argument of each call (application, icon, summary... with the replaced id between).
std::vector<std::string> Resumos(const std::string& pMonitor) {
  std::vector<std::string> resumos;
  std::istringstream linhas(pMonitor);
  std::string linha;
  int strings = -1;  // strings seen in the current call; -1 outside one
  const std::regex texto(R"(^\s*string \"(.*)\"$)");
  while (std::getline(linhas, linha)) {
    if (linha.find("member=Notify") != std::string::npos) {
      strings = 0;
      continue;
    }
    std::smatch achado;
    if (strings < 0 || !std::regex_match(linha, achado, texto)) continue;
    // Lines that are not a quoted string do not count, so the numeric replaced id is passed over:
    // application is 1, icon is 2 and summary is 3. Going back to -1 then skips the body and the
    // other strings until the next Notify.
    if (++strings == 3) {
      resumos.push_back(achado[1]);
      strings = -1;
    }
  }
  return resumos;
}

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  // The order matters. The display and the bus come first, then the variables that name them, then
  // the monitor, and dunst last. Each step waits for a sign of life from the one before, and
  // ASSERT leaves SetUp as soon as one is missing.
  void SetUp() override {
    AplicacaoOffscreen();
    xvfb = std::make_unique<ProcessoFilho>(
        "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    // With -displayfd 1 Xvfb picks a free display and prints its number on standard output, so
    // parallel runs do not collide. A printed 99 becomes DISPLAY=:99 below.
    const auto tela = xvfb->EsperaLinha("", kLimite);
    ASSERT_TRUE(tela) << "Xvfb did not start";
    barramento = std::make_unique<ProcessoFilho>(
        "/usr/bin/dbus-daemon",
        std::vector<std::string>{"--session", "--nofork", "--print-address=1",
                                 "--address=unix:path=" + platform::Utf8FromPath(pasta.path() / "bus")});
    // The result is used as what follows the prefix, which is why unix: is put back when the
    // variable is set.
    const auto endereco = barramento->EsperaLinha("unix:", kLimite);
    ASSERT_TRUE(endereco) << "dbus-daemon did not start";
    qputenv("DISPLAY", QByteArray::fromStdString(":" + *tela));
    // Must be set before the first use of QDBusConnection::sessionBus(), which connects to the
    // address found there and keeps that connection.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString("unix:" + *endereco));

    monitor = std::make_unique<ProcessoFilho>(
        "/usr/bin/dbus-monitor",
        std::vector<std::string>{"--session",
                                 "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"},
        OpcoesProcessoFilho{
            .PastaTrabalho = {}, .ArquivoSaida = pasta.path() / "monitor.txt", .ArquivoErros = {}, .SemTela = false});
    // The bus sends NameAcquired to a newly connected client, so its appearance in the output
    // shows the monitor is attached. Starting the notifications earlier could lose the first ones.
    ASSERT_TRUE(EsperaAte(
        [&] { return LeArquivo(pasta.path() / "monitor.txt").find("NameAcquired") != std::string::npos; }, kLimite))
        << "dbus-monitor did not come up";
    // An empty configuration keeps the settings of whoever runs the tests out of the result.
    std::ofstream(pasta.path() / "dunstrc") << "";
    dunst = std::make_unique<ProcessoFilho>(
        "/usr/bin/dunst", std::vector<std::string>{"-conf", platform::Utf8FromPath(pasta.path() / "dunstrc")});
    // dunst is ready once it owns the notification name on the bus; a running process alone would
    // not show that.
    ASSERT_TRUE(EsperaAte(
        [] {
          return QDBusConnection::sessionBus().interface()->isServiceRegistered(
              QStringLiteral("org.freedesktop.Notifications"));
        },
        kLimite))
        << "dunst did not take the notification service";
  }

  // Waits until at least the expected number of summaries is there, then reads once more so that
  // surplus ones are returned too. Running out of time is not a failure here: the caller's
  // comparison then shows which summaries are missing.
  std::vector<std::string> Mostrados(size_t pEsperados) {
    std::vector<std::string> resumos;
    EsperaAte(
        [&] {
          QCoreApplication::processEvents();
          resumos = Resumos(LeArquivo(pasta.path() / "monitor.txt"));
          return resumos.size() >= pEsperados;
        },
        kLimite);
    // Anything more would come now: the queue is empty and the bus has carried what was sent.
    QCoreApplication::processEvents();
    return Resumos(LeArquivo(pasta.path() / "monitor.txt"));
  }

  // Declared before the processes and so destroyed after them: the bus socket and the monitor's
  // output live in this folder. The processes end in reverse order, dunst and the monitor before
  // the bus they use.
  TempDir pasta;
  std::unique_ptr<ProcessoFilho> xvfb, barramento, monitor, dunst;
};

TDadosStatusFilial Filial(int pStatus, const std::string& pVencimento, int pNotas) {
  return {"11222333000181", "Loja Centro", pStatus, 1, pVencimento, pNotas};
}

TEST_F(DesktopNotificationsTest, EachKindOfChangeIsShownOnceOverThreeChecks) {
  ManualClock relogio(EncodeDateTime({2026, 12, 18, 10, 0, 0, 0}));
  THistoricoEventos historico(pasta.path() / "log", relogio);
  TNotificadorQt notificador([] { return nullptr; });
  TAvisosOriel avisos(&notificador, historico, relogio);
  // Repeating each result three times is what exposes a notice given per check instead of per
  // change.
  const auto tresVezes = [&](TVerificacaoStatus pVerificacao) {
    for (int i = 0; i < 3; ++i) avisos.StatusVerificado(pVerificacao);
  };
  const auto noAr = [](std::vector<TDadosStatusFilial> pFiliais) {
    TVerificacaoStatus verificacao;
    verificacao.EmissorRespondeu = true;
    verificacao.Filiais = std::move(pFiliais);
    return verificacao;
  };
  const auto semResposta = [](TDiagnosticoEmissor pDiagnostico) {
    TVerificacaoStatus verificacao;
    verificacao.Diagnostico = std::move(pDiagnostico);
    return verificacao;
  };

  // The first good result is a baseline and shows nothing; the list of expected summaries starts
  // with the outage that follows.
  tresVezes(noAr({Filial(1, "31/12/2030", 0)}));
  tresVezes(semResposta({}));
  avisos.EmissorIniciadoPeloOriel();
  tresVezes(noAr({Filial(1, "31/12/2030", 0)}));
  // Status 2 is contingency and 1 is normal emission, so this pair of steps yields one notice
  // going in and one coming out.
  tresVezes(noAr({Filial(2, "31/12/2030", 5)}));
  tresVezes(noAr({Filial(1, "31/12/2030", 0)}));
  // Counted from the clock's 18/12/2026, these dates are 23 days ahead, 5 days ahead, tomorrow and
  // yesterday. Each crosses into a new warning, while 31/12/2030 earlier was too distant for one.
  for (const char* vencimento : {"10/01/2027", "23/12/2026", "19/12/2026", "17/12/2026"})
    tresVezes(noAr({Filial(1, vencimento, 0)}));
  // Finished updates are events, not states, so they are reported once each instead of three
  // times.
  for (const TDesfechoAtualizacao desfecho :
       {TDesfechoAtualizacao::Instalada, TDesfechoAtualizacao::Recusada, TDesfechoAtualizacao::Revertida})
    avisos.AtualizacaoConcluida({"ATUALIZACAO_API", "1.0.0.0", "1.0.0.1", desfecho});
  // The issuer goes from answering to not answering again, yet the diagnosis replaces the general
  // outage notice: the expected list has the refused credentials here and no second "fora do ar".
  tresVezes(semResposta({TFalhaEmissor::CredenciaisRecusadas, ""}));
  tresVezes(semResposta({TFalhaEmissor::PortaDeOutraConta, "quem atende em 127.0.0.1:8080 é o usuário 1001"}));

  const std::vector<std::string> esperados{
      "Veltra NFC-e fora do ar",
      "Veltra NFC-e reiniciado pelo Oriel",
      "Veltra NFC-e de volta ao ar",
      "Filial em contingência",
      "Filial de volta à emissão normal",
      "Certificado digital vence em 23 dias",
      "Certificado digital vence em 5 dias",
      "Certificado digital vence amanhã",
      "Certificado digital vencido",
      "Atualização instalada",
      "Atualização recusada",
      "Atualização desfeita",
      "Credenciais recusadas pelo emissor",
      "Porta do emissor ocupada",
  };
  // The whole list is compared, order included: 33 checks, one issuer start and three updates must
  // come down to exactly these 14 summaries.
  EXPECT_EQ(Mostrados(esperados.size()), esperados);
}

}  // namespace
