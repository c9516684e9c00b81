#pragma once

#include <functional>
#include <string>

#include "update/Model.EtapaAtualizacao.h"

// A copy waiting in VERSOES_N as its check recorded it: the product it was published for and its
// version; empty when none waits.
struct TVersaoAguardando {
  std::string Produto;
  std::string Versao;
};

// Told of each step VerificaAtualizacao goes through: Consulta, Preverificacao, Busca, Preparo.
using TAvisoEtapa = std::function<void(TEtapaAtualizacao)>;

// The update operations Oriel's update cycle uses, so that its controller can be driven by a
// scripted service in tests.
class IAtualizacaoAutomatica {
 public:
  virtual ~IAtualizacaoAutomatica() = default;

  // Looks up the published version of a product and downloads and unpacks a newer one into VERSOES_N.
  virtual void VerificaAtualizacao(int pCodCategoria, const std::string& pVersaoLocal, const std::string& pComplemento,
                                   bool pRealizarDownload) = 0;
  // True when a newer copy of the executable waits in VERSOES_N beside it.
  virtual bool TemNovaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string& pCaminhoVersoes) = 0;
  // Replaces the executable with the waiting copy; true when it did.
  virtual bool AtualizaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string& pCaminhoVersoes) = 0;

  // Whom to tell of the steps of VerificaAtualizacao; empty: nobody.
  virtual void AvisaEtapas(TAvisoEtapa pAviso) = 0;
  // The copy waiting in VERSOES_N beside the executable, as recorded when it was staged.
  virtual TVersaoAguardando VersaoAguardando(const std::string& pCaminhoExeLocal) = 0;
  // The version of the product installed last, by the version records; empty when none was.
  virtual std::string VersaoInstalada(const std::string& pComplemento) = 0;
};
