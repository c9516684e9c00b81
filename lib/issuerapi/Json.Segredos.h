#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text with the values of secret keys (tokens, passwords, client secret, CSC) masked as
// "***", at any depth; it works on the text itself, so that also a cut, malformed or deeply
// nested answer is masked. Everything else stays as it stands.
std::string OcultaSegredosJson(std::string_view texto);

// Longest quotation of received data in a log line or an error message.
inline constexpr std::size_t kTamanhoMaximoCitacao = 4096;

// Received data made fit to quote in a log line or an error message: secrets masked, cut to
// kTamanhoMaximoCitacao bytes with a marker saying how much was left out, bytes that are not
// UTF-8 replaced by U+FFFD, and control characters written as "\xNN", so that what a peer sends
// can neither forge log lines nor flood the log. `pMantemQuebras` keeps line feeds and tabs, for
// a JSON text of ours whose lines are its indentation (its strings hold none raw).
std::string TextoRecebidoParaLog(std::string_view texto, bool pMantemQuebras = false);
