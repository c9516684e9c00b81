#pragma once

#include "Controller.Painel.h"

// The update run of the service ("--atualizar"): what a previous run left, then one whole update
// cycle, without a window, as the account that runs it (the service account), starting the
// issuer itself when it swapped it. 0 when the cycle ran, whatever it found; 1, with an ERRO line,
// when it could not run.
int RodaCicloUnico(TAmbientePainel pAmbiente);
