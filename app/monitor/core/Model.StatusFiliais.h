#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TStatusEmissaoEmpresasResponse;

#include "foundation/Util.DateTime.h"

// One row of the branch grid (dataset `cdsStatusFiliais`). Texts are cut to their field sizes.
struct TLinhaStatusFilial {
  std::string CNPJ;     // 20
  std::string Empresa;  // 500
  std::string Status;   // 25, text of CodStatus
  int CodStatus = 0;
  std::string TipoAmbiente;  // 15, text of CodTipoAmbiente
  int CodTipoAmbiente = 0;
  std::string VencimentoCertificado;  // 20, as received
  int QtdeNotasContingencia = 0;

  bool operator==(const TLinhaStatusFilial&) const = default;
};

// What the issuer reports for one branch, as received.
struct TDadosStatusFilial {
  std::string Cnpj;
  std::string Empresa;
  int StatusEmissao = 0;
  int TipoAmbiente = 0;
  std::string VencimentoCertificado;
  int QuantidadeNotasContingencia = 0;
};

// The branches of the issuer's emission status answer, in its order.
std::vector<TDadosStatusFilial> DadosDasFiliais(const TStatusEmissaoEmpresasResponse& pResposta);

// Code tables: 1 and 2 have their texts, any other code is "Não definido".
std::string TextoStatusEmissao(int pCodigo);
std::string TextoTipoAmbiente(int pCodigo);

TLinhaStatusFilial MontaLinhaStatusFilial(const TDadosStatusFilial& pDados);

// A visible column of the grid: field, title and width (0: the grid's default width).
struct TColunaGridStatus {
  std::string_view Campo;
  std::string_view Titulo;
  int Largura;
};

inline constexpr std::array<TColunaGridStatus, 6> kColunasGridStatus{{
    {"CNPJ", "CNPJ", 100},
    {"Empresa", "Filial", 244},
    {"Status", "Status Emissão", 109},
    {"TipoAmbiente", "Tipo de Ambiente", 89},
    {"VencimentoCertificado", "Venc. Certificado", 101},
    {"QtdeNotasContingencia", "Qtde. Contingencia", 0},
}};

// Text shown in the cell of a field (names compared without regard to case); empty for an unknown
// field.
std::string TextoCelula(const TLinhaStatusFilial& pLinha, std::string_view pCampo);

enum class TCorTextoCelula { Normal, Verde, Amarelo, Vermelho, Azul };

// Colour of a cell's text: the "Status" column by CodStatus, green for 1 and yellow for 2
// (contingency); the "TipoAmbiente" column green for production and blue for homologation, so
// that a test environment is never taken for contingency; the certificate's date yellow within
// kDiasAvisoCertificado days of `pHoje` and red once expired (no colour without `pHoje`);
// everything else keeps the grid's colours.
TCorTextoCelula CorTextoCelula(const TLinhaStatusFilial& pLinha, std::string_view pCampo, TDateTime pHoje = 0);

inline constexpr int kDiasAvisoCertificado = 30;

// Days from `pHoje` to a certificate's expiry as the issuer sends it ("dd/mm/yyyy", or an ISO date
// "yyyy-mm-dd..."); negative once expired; none for a text that holds no date.
std::optional<int> DiasParaVencimento(std::string_view pVencimento, TDateTime pHoje);
