#pragma once

#include <filesystem>
#include <memory>

#include "Interface.Painel.h"

class TNFCEApi;
class TfrmConfiguracoes;
class TfrmConfiguracoesView;

// The settings dialog as the panel opens it: created, with its controller, on the first opening
// and kept, controls as the operator left them, until the process ends.
class TDialogoConfiguracoesQt : public IDialogoConfiguracoes {
 public:
  TDialogoConfiguracoesQt(std::filesystem::path pPastaAplicacao, TNFCEApi& pApi);
  ~TDialogoConfiguracoesQt() override;

  void ExibeModal() override;

  // The dialog's controls, created on the first call.
  TfrmConfiguracoesView& View();

 private:
  std::filesystem::path vPastaAplicacao;
  TNFCEApi& vApi;
  std::unique_ptr<TfrmConfiguracoesView> vView;
  std::unique_ptr<TfrmConfiguracoes> vControlador;
};
