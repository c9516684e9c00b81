#include "Util.FinalizacaoManual.h"

#include <charconv>
#include <vector>

#include "Util.Exception.h"
#include "Util.FormatSettings.h"

namespace {

constexpr const char* kSecao = "STATUS";

std::optional<int> Numero(std::string_view pTexto) {
  int valor = 0;
  const auto [fim, erro] = std::from_chars(pTexto.data(), pTexto.data() + pTexto.size(), valor);
  if (pTexto.empty() || erro != std::errc() || fim != pTexto.data() + pTexto.size()) return std::nullopt;
  return valor;
}

std::optional<std::vector<int>> Partes(std::string_view pTexto, char pSeparador) {
  std::vector<int> partes;
  for (;;) {
    const auto fim = pTexto.find(pSeparador);
    const auto numero = Numero(pTexto.substr(0, fim));
    if (!numero) return std::nullopt;
    partes.push_back(*numero);
    if (fim == std::string_view::npos) return partes;
    pTexto.remove_prefix(fim + 1);
  }
}

// A date written with the short date format: day, month and year in the format's order.
std::optional<TDateTime> LeData(const std::string& pTexto, const TFormatSettings& pFormato) {
  const auto partes = Partes(pTexto, pFormato.DateSeparator);
  if (!partes || partes->size() != 3) return std::nullopt;
  // The order of the parts is the order in which d, m and y first appear in the format.
  std::string ordem;
  for (char c : pFormato.ShortDateFormat) {
    const char letra = static_cast<char>(c | 0x20);
    if ((letra == 'd' || letra == 'm' || letra == 'y') && ordem.find(letra) == std::string::npos) ordem += letra;
  }
  if (ordem.size() != 3) return std::nullopt;
  const int dia = (*partes)[ordem.find('d')];
  const int mes = (*partes)[ordem.find('m')];
  int ano = (*partes)[ordem.find('y')];
  if (ano < 100) ano += 2000;
  if (!IsValidDate(ano, mes, dia)) return std::nullopt;
  return EncodeDate(ano, mes, dia);
}

// A time of day: hours and minutes, optionally seconds.
std::optional<TDateTime> LeHora(const std::string& pTexto, const TFormatSettings& pFormato) {
  const auto partes = Partes(pTexto, pFormato.TimeSeparator);
  if (!partes || partes->size() < 2 || partes->size() > 3) return std::nullopt;
  const int segundos = partes->size() == 3 ? (*partes)[2] : 0;
  if (!IsValidTime((*partes)[0], (*partes)[1], segundos, 0)) return std::nullopt;
  return EncodeTime((*partes)[0], (*partes)[1], segundos, 0);
}

}  // namespace

TRegistroFinalizacaoManual::TRegistroFinalizacaoManual(const std::filesystem::path& pPastaAplicacao)
    : vIni(pPastaAplicacao / kArquivoFinalizacaoManual) {}

bool TRegistroFinalizacaoManual::Existe() const { return vIni.Exists(); }

TRegistroFinalizacaoManual::Conteudo TRegistroFinalizacaoManual::Le() const {
  const TFormatSettings& formato = FormatSettings();
  Conteudo conteudo;
  conteudo.Status = vIni.ReadString(kSecao, "STATUSAPI", "0");
  conteudo.Data = LeData(vIni.ReadString(kSecao, "DATASTATUS", ""), formato);
  conteudo.Hora = LeHora(vIni.ReadString(kSecao, "HORASTATUS", ""), formato).value_or(0);
  return conteudo;
}

void TRegistroFinalizacaoManual::Grava(TDateTime pMomento) {
  const TFormatSettings& formato = FormatSettings();
  vIni.WriteString(kSecao, "STATUSAPI", "0");
  vIni.WriteString(kSecao, "DATASTATUS", FormatDateTime(formato.ShortDateFormat, pMomento));
  vIni.WriteString(kSecao, "HORASTATUS", FormatDateTime(formato.LongTimeFormat, pMomento));
  vIni.WriteString(kSecao, "DATAHORASTATUS", FormatDateTime("c", pMomento));
}

void TRegistroFinalizacaoManual::Apaga() {
  std::error_code erro;
  std::filesystem::remove(vIni.Path(), erro);
  if (erro) throw Exception("Não foi possível apagar " + vIni.Path().string() + ": " + erro.message());
}
