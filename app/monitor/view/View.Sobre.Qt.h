#pragma once

#include "Model.Sobre.h"

class QWidget;

// The About box: Oriel's and the issuer's versions, the last update's outcome and where Oriel
// keeps its files. Modal.
void ExibeSobre(QWidget* pPai, const TDadosSobre& pDados);
