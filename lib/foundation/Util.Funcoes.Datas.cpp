/*
 * Turns a partly typed date or time into a full one by filling the gaps from the clock passed in,
 * then has the parser accept or reject it. Both completions first give the text its separators,
 * because the later steps cut it by fixed character positions counted from 1. Text whose leading
 * part is blank goes back before the parser is asked, and an impossible date or time raises an
 * Exception.
 */
#include "foundation/Util.Funcoes.Datas.h"

#include "foundation/Util.Conversao.h"
#include "foundation/Util.DateTimeParse.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.Funcoes.Texto.h"
#include "foundation/Util.Utf8.h"

namespace {

// Padded slots hold spaces rather than nothing, so a gap is recognised after trimming.
bool Blank(std::string_view text) { return Trim(text).empty(); }

const TFuncoesTexto kTexto;

}  // namespace

std::string TFuncoesDatas::CompletaData(std::string_view pData, int pAnoBase, const Clock& pRelogio) const {
  const TDateParts hoje = DecodeDateTime(pRelogio.Now());
  const std::string anoAtual = IntToStr(hoje.Year, 4);
  std::string t(pData);
  // Bare digits get their slashes here: "0503" becomes "05/03/" plus four blanks, which the year
  // step below then fills.
  if (t.find('/') == std::string::npos)
    t = kTexto.PadR(Copy(t, 1, 2), 2) + "/" + kTexto.PadR(Copy(t, 3, 2), 2) + "/" + kTexto.PadR(Copy(t, 5, 4), 4);

  const std::string parteAno = Trim(Copy(t, 7, 4));
  if (parteAno.empty()) {
    if (Blank(Copy(t, 1, 2))) return t;
    if (!Blank(Copy(t, 4, 2))) {
      t = kTexto.StrZero(Copy(t, 1, 2), 2) + "/" + kTexto.StrZero(Copy(t, 4, 2), 2) + "/" + anoAtual;
    } else {
      const std::string dia = kTexto.StrZero(Copy(t, 2, 1) == "/" ? Copy(t, 1, 1) : Copy(t, 1, 2), 2);
      t = dia + "/" + IntToStr(hoje.Month, 2) + "/" + anoAtual;
    }
  }
  // A three-digit year borrows the current millennium: in 2024, "01/02/024" becomes "01/02/2024".
  if (Utf8Length(parteAno) == 3) t = Copy(t, 1, 6) + anoAtual.substr(0, 1) + Copy(t, 7, 3);

  int anoDoisDigitos = 0;
  if (!Blank(Copy(t, 7, 2))) anoDoisDigitos = StrToInt(Trim(Copy(t, 7, 2)));
  // A leading "00" says nothing about the year, so the last two digits are read instead.
  if (anoDoisDigitos == 0 && !Blank(Copy(t, 9, 2))) anoDoisDigitos = StrToInt(Trim(Copy(t, 9, 2)));

  t = Copy(t, 1, 6) + kTexto.Troca(Copy(t, 7, 4), " ", "");

  std::string resultado;
  const std::string aparado = Trim(t);
  const std::string fimAno = Copy(aparado, 9, 2);
  if (!Blank(fimAno)) {
    if (Utf8Length(fimAno) == 1) throw Exception("Período inválido.\r\n" + t);
    resultado = t;
  } else if (Copy(aparado, 7, 2).empty()) {
    resultado = t;
  } else {
    // With a pAnoBase of 50, year 24 becomes 2024 and year 75 becomes 1975.
    resultado = Copy(t, 1, 6) + (anoDoisDigitos < pAnoBase ? "20" : "19") + kTexto.StrZero(Copy(t, 7, 2), 2);
  }
  // The typed form is checked, so a two-digit year is read with the parser's own century rule.
  if (!TryStrToDate(t, FormatSettings(), pRelogio)) throw Exception("Data inválida.");
  return resultado;
}

std::string TFuncoesDatas::CompletaHora(std::string_view pHora, const Clock& pRelogio) const {
  const TDateParts agora = DecodeDateTime(pRelogio.Now());
  std::string t(pHora);
  if (t.find(':') == std::string::npos) {
    t = kTexto.PadR(Copy(t, 1, 2), 2) + ":" + kTexto.PadR(Copy(t, 3, 2), 2);
    if (Utf8Length(pHora) > 4) t += ":" + kTexto.PadR(Copy(pHora, 5, 4), 4);
  }

  const std::string aparado = Trim(t);
  // Both flags are taken before minutes are filled in, so an hour typed alone receives the current
  // minute and then the current second.
  const bool semMinutos = Blank(Copy(aparado, 4, 2));
  const bool semSegundos = Blank(Copy(aparado, 7, 2));
  if (semMinutos) {
    if (Blank(Copy(t, 1, 2))) return t;
    if (!Blank(Copy(t, 4, 2))) {
      t = kTexto.StrZero(Copy(t, 1, 2), 2) + ":" + kTexto.StrZero(Copy(t, 4, 2), 2);
    } else {
      const std::string hora = kTexto.StrZero(Copy(t, 2, 1) == ":" ? Copy(t, 1, 1) : Copy(t, 1, 2), 2);
      t = hora + ":" + IntToStr(agora.Minute, 2);
    }
  }
  if (semSegundos) {
    if (Blank(Copy(t, 1, 2)) || Blank(Copy(t, 4, 2))) return t;
    if (Blank(Copy(t, 6, 2))) {
      t = kTexto.StrZero(Copy(t, 1, 2), 2) + ":" + kTexto.StrZero(Copy(t, 4, 2), 2) + ":" + IntToStr(agora.Second, 2);
    } else if (Copy(t, 6, 1) != ":") {
      // Seconds typed right after the minutes get their colon: "09:305" becomes "09:30:5".
      t = Copy(t, 1, 5) + ":" + Copy(t, 6, 2);
    }
  }
  if (!TryStrToTime(t)) throw Exception("Hora inválida.");
  return t;
}

std::string TFuncoesDatas::retornaDescricaoDiaSemana(int pDia) const {
  static constexpr const char* nomes[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
  // Days count from 0 for Sunday; the range test keeps the array index within bounds.
  return pDia >= 0 && pDia <= 6 ? nomes[pDia] : "Indefinido";
}
