#pragma once

#include <functional>

#include "Fiscald.Estado.h"
#include "Fiscald.Log.h"
#include "Fiscald.Registros.h"
#include "Fiscald.Tokens.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.Implantacao.h"

// What every route of the issuer works with.
struct TContextoFiscald {
  TImplantacao::Api Credenciais;  // the "API" section of Implantacao.ini
  TRepositorioTokens& Tokens;
  TArquivoEstado& Estado;
  TRegistrosFiscald& Registros;  // documents, companies and users received
  TLogFiscald& Log;
  const Clock& Relogio;
  std::filesystem::path Pasta;
  std::function<void()> Finaliza;  // ends the server once the current answers are sent
  TParada& Parada;                 // set when the server is ending, so that held answers go
};
