#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Interface.Ouvinte.h"
#include "Model.EventosOriel.h"
#include "foundation/Util.DateTime.h"

// Turns what the controllers report, check after check, into the events worth telling: each change
// once, never the same state again at the next check. Not thread-safe: its owner serialises calls.
class TDetectorEventos {
 public:
  // One status check, with today's date for the certificates' days.
  std::vector<TEventoOriel> StatusVerificado(const TVerificacaoStatus& pVerificacao, TDateTime pHoje);
  std::vector<TEventoOriel> EmissorIniciadoPeloOriel();
  std::vector<TEventoOriel> AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao);
  // The operator stopped the issuer: its silence that follows is expected, not news.
  std::vector<TEventoOriel> ParadoPeloOperador();

 private:
  struct TFilialVista {
    int StatusEmissao = 0;
    int NivelCertificado = 0;  // the most urgent warning given: 30, 7, 1 days, -1 expired; 0 none
  };
  // The client's reason for a failure; a reason repeated check after check is told once.
  std::vector<TEventoOriel> Diagnostico(const TDiagnosticoEmissor& pDiagnostico);
  void ComparaFilial(const TDadosStatusFilial& pFilial, TDateTime pHoje, std::vector<TEventoOriel>& pEventos);

  std::optional<bool> vRespondeu;  // none before the first check
  bool vParadoPeloOperador = false;
  TDiagnosticoEmissor vDiagnostico;
  std::map<std::string, TFilialVista> vFiliais;  // by CNPJ
};

// A product's name as the operator knows it, from its update complement.
std::string NomeDoProduto(const std::string& pProduto);
