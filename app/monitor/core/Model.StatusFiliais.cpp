/*
 * Turns the issuer's answer about its branches into grid rows and gives each cell its text and
 * colour. DadosDasFiliais copies the answer, MontaLinhaStatusFilial makes a row from one entry,
 * and TextoCelula and CorTextoCelula look into a row by field name. A row keeps the codes beside
 * their texts because the colours of those columns come from the codes. The certificate's date
 * stays as text and is parsed only when a colour or a day count is asked for.
 */
#include "Model.StatusFiliais.h"

#include <cmath>
#include <cstdio>

#include "foundation/Util.DateTimeParse.h"
#include "issuerapi/Model.NFCEApi.h"
#include "platform/Platform.Ascii.h"
#include "foundation/Util.Utf8.h"

namespace {

// The first `pTamanho` characters of a text.
std::string CortaTexto(const std::string& pTexto, int pTamanho) { return Copy(pTexto, 1, pTamanho); }

// Both code tables use 1 and 2, so one mapping serves both columns; CorTextoCelula then replaces
// the yellow for the environment.
TCorTextoCelula CorDoCodigo(int pCodigo) {
  switch (pCodigo) {
    case 1:
      return TCorTextoCelula::Verde;
    case 2:
      return TCorTextoCelula::Amarelo;
    default:
      return TCorTextoCelula::Normal;
  }
}

}  // namespace

std::string TextoStatusEmissao(int pCodigo) {
  switch (pCodigo) {
    case 1:
      return "Emissão Normal";
    case 2:
      return "Contingência Off-Line";
    default:
      return "Não definido";
  }
}

std::string TextoTipoAmbiente(int pCodigo) {
  switch (pCodigo) {
    case 1:
      return "Produção";
    case 2:
      return "Homologação";
    default:
      return "Não definido";
  }
}

std::vector<TDadosStatusFilial> DadosDasFiliais(const TStatusEmissaoEmpresasResponse& pResposta) {
  std::vector<TDadosStatusFilial> filiais;
  // The values are matched to TDadosStatusFilial by position: swapping two neighbours of the same
  // type, there or here, would still compile and fill the wrong fields.
  for (const auto& item : pResposta.retornoStatusEmissao())
    filiais.push_back({item->cnpj(), item->empresa(), item->statusEmissao(), item->tipoAmbiente(),
                       item->vencimentoCertificado(), item->quantidadeNotasContingencia()});
  return filiais;
}

TLinhaStatusFilial MontaLinhaStatusFilial(const TDadosStatusFilial& pDados) {
  TLinhaStatusFilial linha;
  // The limits repeat the field sizes noted in TLinhaStatusFilial and must change together with
  // them.
  linha.CNPJ = CortaTexto(pDados.Cnpj, 20);
  linha.Empresa = CortaTexto(pDados.Empresa, 500);
  linha.Status = CortaTexto(TextoStatusEmissao(pDados.StatusEmissao), 25);
  linha.CodStatus = pDados.StatusEmissao;
  linha.TipoAmbiente = CortaTexto(TextoTipoAmbiente(pDados.TipoAmbiente), 15);
  linha.CodTipoAmbiente = pDados.TipoAmbiente;
  linha.VencimentoCertificado = CortaTexto(pDados.VencimentoCertificado, 20);
  linha.QtdeNotasContingencia = pDados.QuantidadeNotasContingencia;
  return linha;
}

// The names must match the Campo values of kColunasGridStatus; a column added there without a line
// here shows blank cells.
std::string TextoCelula(const TLinhaStatusFilial& pLinha, std::string_view pCampo) {
  if (platform::AsciiEqualsIgnoreCase(pCampo, "CNPJ")) return pLinha.CNPJ;
  if (platform::AsciiEqualsIgnoreCase(pCampo, "Empresa")) return pLinha.Empresa;
  if (platform::AsciiEqualsIgnoreCase(pCampo, "Status")) return pLinha.Status;
  if (platform::AsciiEqualsIgnoreCase(pCampo, "CodStatus")) return std::to_string(pLinha.CodStatus);
  if (platform::AsciiEqualsIgnoreCase(pCampo, "TipoAmbiente")) return pLinha.TipoAmbiente;
  if (platform::AsciiEqualsIgnoreCase(pCampo, "CodTipoAmbiente")) return std::to_string(pLinha.CodTipoAmbiente);
  if (platform::AsciiEqualsIgnoreCase(pCampo, "VencimentoCertificado")) return pLinha.VencimentoCertificado;
  if (platform::AsciiEqualsIgnoreCase(pCampo, "QtdeNotasContingencia"))
    return std::to_string(pLinha.QtdeNotasContingencia);
  return {};
}

TCorTextoCelula CorTextoCelula(const TLinhaStatusFilial& pLinha, std::string_view pCampo, TDateTime pHoje) {
  if (platform::AsciiEqualsIgnoreCase(pCampo, "Status")) return CorDoCodigo(pLinha.CodStatus);
  if (platform::AsciiEqualsIgnoreCase(pCampo, "TipoAmbiente")) {
    const TCorTextoCelula cor = CorDoCodigo(pLinha.CodTipoAmbiente);
    return cor == TCorTextoCelula::Amarelo ? TCorTextoCelula::Azul : cor;
  }
  if (platform::AsciiEqualsIgnoreCase(pCampo, "VencimentoCertificado") && pHoje > 0) {
    const std::optional<int> dias = DiasParaVencimento(pLinha.VencimentoCertificado, pHoje);
    // Expired is tested first, because a negative count is also within the warning limit: -1 gives
    // red, 0 and 30 give yellow, 31 keeps the normal colour.
    if (dias && *dias < 0) return TCorTextoCelula::Vermelho;
    if (dias && *dias <= kDiasAvisoCertificado) return TCorTextoCelula::Amarelo;
  }
  return TCorTextoCelula::Normal;
}

std::optional<int> DiasParaVencimento(std::string_view pVencimento, TDateTime pHoje) {
  // Ten characters hold either date form, so a time after the date is dropped; a shorter text is
  // taken whole.
  std::optional<TDateTime> data = TryStrToDate(pVencimento.substr(0, 10));
  int ano = 0, mes = 0, dia = 0;
  // The ISO form is tried only when the first parse fails. The size test must precede the
  // indexing, the copy gives sscanf the terminator a string_view may lack, and IsValidDate keeps a
  // date such as 2025-02-30 from reaching EncodeDate.
  if (!data && pVencimento.size() >= 10 && pVencimento[4] == '-' && pVencimento[7] == '-' &&
      std::sscanf(std::string(pVencimento.substr(0, 10)).c_str(), "%4d-%2d-%2d", &ano, &mes, &dia) == 3 &&
      IsValidDate(ano, mes, dia))
    data = EncodeDate(ano, mes, dia);
  if (!data) return std::nullopt;
  // Both sides lose their time of day, so the count is in calendar days: from the 8th at 18:00 to
  // the 10th is 2.
  return static_cast<int>(std::lround(DateOf(*data) - DateOf(pHoje)));
}
