#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

// The steps of one update, in the order a cycle goes through them. Parado: no update under way.
// Consulta: the version service is asked. Preverificacao: the small checks before anything is
// fetched (folders that cannot be redirected, a version refused before). Busca: the package is
// downloaded and its signature checked. Preparo: it is unpacked into VERSOES_N and recorded.
// ParadaEmissor: the issuer is asked to stop for its swap. Instalacao: the executable is swapped.
// VerificacaoSaude: the new program must answer within its limit. Concluido: it answered.
// Revertido: it did not, and the previous one was put back.
enum class TEtapaAtualizacao {
  Parado,
  Consulta,
  Preverificacao,
  Busca,
  Preparo,
  ParadaEmissor,
  Instalacao,
  VerificacaoSaude,
  Concluido,
  Revertido
};

// The name a step is written under in the cycle's state file, and read back from.
inline constexpr std::array<std::pair<TEtapaAtualizacao, std::string_view>, 10> kNomesEtapas{{
    {TEtapaAtualizacao::Parado, "parado"},
    {TEtapaAtualizacao::Consulta, "consulta"},
    {TEtapaAtualizacao::Preverificacao, "preverificacao"},
    {TEtapaAtualizacao::Busca, "busca"},
    {TEtapaAtualizacao::Preparo, "preparo"},
    {TEtapaAtualizacao::ParadaEmissor, "parada_emissor"},
    {TEtapaAtualizacao::Instalacao, "instalacao"},
    {TEtapaAtualizacao::VerificacaoSaude, "verificacao_saude"},
    {TEtapaAtualizacao::Concluido, "concluido"},
    {TEtapaAtualizacao::Revertido, "revertido"},
}};

inline std::string_view NomeEtapa(TEtapaAtualizacao pEtapa) {
  for (const auto& [etapa, nome] : kNomesEtapas)
    if (etapa == pEtapa) return nome;
  return "parado";
}

inline std::optional<TEtapaAtualizacao> EtapaDoNome(std::string_view pNome) {
  for (const auto& [etapa, nome] : kNomesEtapas)
    if (nome == pNome) return etapa;
  return std::nullopt;
}
