#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop in order when the process is asked to end (SIGINT, SIGTERM), so every
// queued log line and the log's closing line still reach the file.
class TEncerramentoPorSinal : public QObject {
  Q_OBJECT
 public:
  explicit TEncerramentoPorSinal(QObject* pai = nullptr);
  ~TEncerramentoPorSinal() override;

 private:
  static void AoReceberSinal(int pSinal);
  QSocketNotifier* vAviso = nullptr;
};
