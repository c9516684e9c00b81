#pragma once

#include <string>
#include <utility>

#include "fiscal/Util.Funcoes.Extenso.h"
#include "fiscal/Util.Funcoes.Fiscais.h"
#include "foundation/Util.Funcoes.Arquivos.h"
#include "foundation/Util.Funcoes.Comandos.h"
#include "foundation/Util.Funcoes.Datas.h"
#include "foundation/Util.Funcoes.Maquina.h"
#include "foundation/Util.Funcoes.Processos.h"
#include "foundation/Util.Funcoes.Reflexao.h"
#include "foundation/Util.Funcoes.Servicos.h"
#include "foundation/Util.Funcoes.Texto.h"
#include "net/Util.Funcoes.Conectividade.h"

// The general helper class: one shared instance whose operations are grouped by theme in the
// bases above (processes, commands, services, machine facts, connectivity, files and versions, text
// and numbers, dates, fiscal identifiers, amounts in words, property reflection). It sits above the
// libraries of those themes so that each of them stays usable on its own.
class TFuncoes : public TFuncoesProcessos,
                 public TFuncoesComandos,
                 public TFuncoesServicos,
                 public TFuncoesMaquina,
                 public TFuncoesConectividade,
                 public TFuncoesArquivos,
                 public TFuncoesTexto,
                 public TFuncoesDatas,
                 public TFuncoesFiscais,
                 public TFuncoesExtenso,
                 public TFuncoesReflexao {
 public:
  // The shared instance, created on the first call (once, even when threads race for it), asking
  // for the public site of the deployment settings beside the executable.
  static TFuncoes& get();

  // `pSiteInternet`: the public site VerificaConexaoInternet asks for.
  explicit TFuncoes(std::string pSiteInternet) : TFuncoesConectividade(std::move(pSiteInternet)) {}
};
