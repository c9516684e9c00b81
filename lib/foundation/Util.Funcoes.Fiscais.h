#pragma once

// Fiscal identifiers: access keys, CNPJ/CPF, GTIN, states.
class TFuncoesFiscais {
 public:
};
