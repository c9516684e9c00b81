#pragma once

#include <optional>
#include <string>
#include <string_view>

// User and password of an HTTP basic authentication.
struct TAutenticacaoBasica {
  std::string Usuario;
  std::string Senha;
};

// Reads an "Authorization" header value of the Basic scheme (RFC 7617); empty when it is absent,
// of another scheme or malformed.
std::optional<TAutenticacaoBasica> LeAutenticacaoBasica(std::string_view cabecalho);

// Reads an "Authorization" header value of the Bearer scheme as the API's clients send it: the
// word "Bearer" as written here, one space, the token; empty for anything else.
std::optional<std::string> LeTokenBearer(std::string_view cabecalho);

// Whether a received secret equals the configured one, in a time that does not depend on where
// they differ. An empty configured value (setting missing) never matches.
bool SegredoConfere(std::string_view recebido, std::string_view configurado);
