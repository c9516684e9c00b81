#pragma once

#include <QObject>
#include <filesystem>
#include <functional>

class QLocalServer;

// The first Oriel of an account and a folder listens on a local socket that only that account
// may reach; a second one, refused at start, asks it there to bring its window forward.
class TServidorInstancia : public QObject {
  Q_OBJECT
 public:
  // `pAoPedirJanela` runs on the UI thread for each request.
  TServidorInstancia(const std::filesystem::path& pPastaOriel, std::function<void()> pAoPedirJanela,
                     QObject* pai = nullptr);
  bool Escutando() const;

 private:
  QLocalServer* vServidor;
  std::function<void()> vAoPedirJanela;
};

// Asks the first copy to show its window; false when none answered within a second.
bool PedeJanelaDaPrimeiraCopia(const std::filesystem::path& pPastaOriel);

// The socket's name for this account and folder.
QString NomeDaInstancia(const std::filesystem::path& pPastaOriel);
