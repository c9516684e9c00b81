#pragma once

#include <string_view>

// Level of a log line.
enum class TTipoLog { Debug = 0, Info = 1, Alerta = 2, Erro = 3 };

// Six characters each, so the columns of the log line up.
constexpr std::string_view TextoTipoLog(TTipoLog tipo) {
  switch (tipo) {
    case TTipoLog::Debug:
      return "DEBUG ";
    case TTipoLog::Info:
      return "INFO  ";
    case TTipoLog::Alerta:
      return "ALERTA";
    case TTipoLog::Erro:
      return "ERRO  ";
  }
  return "      ";
}

// Whether the issuer answered the last status check.
enum class TStatusAPI { Disponivel, Indisponivel };
