/*
 * Lets a second copy reach the first through a local socket whose name both derive from the
 * account and the folder. The first copy holds a TServidorInstancia, which calls its callback when
 * the request text arrives and then closes the connection. The second copy connects, writes the
 * request and waits briefly for that close.
 */
#include "Runtime.InstanciaUnica.Qt.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/Platform.Owners.h"
#include "platform/Platform.Paths.h"

namespace {

// Applies to each of the three waits in turn, so a request can take about three seconds at worst.
constexpr int kEsperaMs = 1000;
const QByteArray kPedidoJanela = "janela\n";

}  // namespace

// The first 16 hex digits of the hash stand for the folder, which keeps the name short and free of
// path separators. Normalising is purely textual: "/a/./b" and "/a/b" give one name, a symbolic
// link another.
QString NomeDaInstancia(const std::filesystem::path& pPastaOriel) {
  const QByteArray pasta = QByteArray::fromStdString(platform::Utf8FromPath(pPastaOriel.lexically_normal()));
  const QByteArray resumo = QCryptographicHash::hash(pasta, QCryptographicHash::Sha256).toHex().left(16);
  return QStringLiteral("Oriel-%1-%2").arg(platform::CurrentUser()).arg(QString::fromLatin1(resumo));
}

TServidorInstancia::TServidorInstancia(const std::filesystem::path& pPastaOriel, std::function<void()> pAoPedirJanela,
                                       QObject* pai)
    : QObject(pai), vServidor(new QLocalServer(this)), vAoPedirJanela(std::move(pAoPedirJanela)) {
  const QString nome = NomeDaInstancia(pPastaOriel);
  // Must come before listen, which creates the socket with these options.
  vServidor->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left by a copy that crashed; this copy was found to be the only one running.
  QLocalServer::removeServer(nome);
  vServidor->listen(nome);
  connect(vServidor, &QLocalServer::newConnection, this, [this] {
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QLocalSocket* conexao = vServidor->nextPendingConnection()) {
      connect(conexao, &QLocalSocket::disconnected, conexao, &QObject::deleteLater);
      connect(conexao, &QLocalSocket::readyRead, this, [this, conexao] {
        if (conexao->readAll().contains(kPedidoJanela)) vAoPedirJanela();
        conexao->disconnectFromServer();
      });
    }
  });
}

bool TServidorInstancia::Escutando() const { return vServidor->isListening(); }

bool PedeJanelaDaPrimeiraCopia(const std::filesystem::path& pPastaOriel) {
  QLocalSocket conexao;
  conexao.connectToServer(NomeDaInstancia(pPastaOriel));
  if (!conexao.waitForConnected(kEsperaMs)) return false;
  conexao.write(kPedidoJanela);
  if (!conexao.waitForBytesWritten(kEsperaMs)) return false;
  // The request is already written, so a first copy slow to close still counts as success.
  conexao.waitForDisconnected(kEsperaMs);
  return true;
}
