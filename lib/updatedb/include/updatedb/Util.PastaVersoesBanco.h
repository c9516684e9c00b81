#pragma once

#include "update/Service.AtualizacaoAutomatica.h"

class TConexao;

// The network folder of new versions that the company database behind `pConexao` names (empty
// when it names none or there is no database); raises the database's errors. `pConexao` must
// outlive what is returned.
TPastaVersoesDoBanco PastaVersoesDoBanco(TConexao& pConexao);
