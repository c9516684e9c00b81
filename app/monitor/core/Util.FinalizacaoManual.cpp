/*
 * Keeps the moment of a manual stop in a small INI file. Grava writes the date and the time as
 * separate texts in the system's formats, and Le parses them back with the same settings, so a
 * change of those settings between the two can make the record unreadable.
 */
#include "Util.FinalizacaoManual.h"

#include "foundation/Util.DateTimeParse.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.FormatSettings.h"
#include "platform/Platform.Paths.h"

namespace {
constexpr const char* kSecao = "STATUS";
}  // namespace

TRegistroFinalizacaoManual::TRegistroFinalizacaoManual(const std::filesystem::path& pPastaAplicacao)
    : vIni(pPastaAplicacao / kArquivoFinalizacaoManual) {}

bool TRegistroFinalizacaoManual::Existe() const { return vIni.Exists(); }

TRegistroFinalizacaoManual::Conteudo TRegistroFinalizacaoManual::Le(const Clock& pRelogio) const {
  Conteudo conteudo;
  conteudo.Status = vIni.ReadString(kSecao, "STATUSAPI", "0");
  // An unreadable date stays empty rather than becoming a default day, so the caller can tell that
  // the moment is unknown.
  conteudo.Data = TryStrToDate(vIni.ReadString(kSecao, "DATASTATUS", ""), FormatSettings(), pRelogio);
  conteudo.Hora = TryStrToTime(vIni.ReadString(kSecao, "HORASTATUS", "")).value_or(0);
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
  // Removing a file that does not exist sets no error, so erasing an absent record succeeds
  // quietly.
  std::filesystem::remove(vIni.Path(), erro);
  if (erro) throw Exception("Não foi possível apagar " + platform::Utf8FromPath(vIni.Path()) + ": " + erro.message());
}
