#pragma once

#include <filesystem>
#include <memory>

#include "Interface.Painel.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.Implantacao.h"

class TLogArquivo;
class TfrmConfiguracoes;
class TfrmConfiguracoesView;

// The settings dialog as the panel opens it: created, with its controller, on the first opening
// and kept, controls as the operator left them, until the process ends.
class TDialogoConfiguracoesQt : public IDialogoConfiguracoes {
 public:
  TDialogoConfiguracoesQt(std::filesystem::path pPastaAplicacao, TImplantacao::Api pCredenciais, Clock& pRelogio,
                          TLogArquivo& pLog);
  ~TDialogoConfiguracoesQt() override;

  void ExibeModal() override;

  // The dialog's controls, created on the first call.
  TfrmConfiguracoesView& View();

 private:
  std::filesystem::path vPastaAplicacao;
  TImplantacao::Api vCredenciais;
  Clock& vRelogio;
  TLogArquivo& vLog;
  std::unique_ptr<TfrmConfiguracoesView> vView;
  std::unique_ptr<TfrmConfiguracoes> vControlador;
};
