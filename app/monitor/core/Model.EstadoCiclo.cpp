/*
 * Keeps the update cycle's state as a small text of key=value lines. Grava writes the fields and
 * Le finds them again by key, so the order of the lines does not matter and an unknown key is
 * ignored. The number helpers use to_chars and from_chars, which no locale changes, so what one
 * account writes another reads alike.
 */
#include "Model.EstadoCiclo.h"

#include <charconv>
#include <map>
#include <sstream>

#include "platform/Platform.Files.h"
#include "platform/Platform.PrivateFiles.h"

namespace {

namespace fs = std::filesystem;

std::string NumeroComoTexto(double pValor) {
  char texto[64];
  // Without a precision, to_chars writes the shortest text that from_chars turns back into the
  // same double, so Momento survives the round trip exactly.
  const auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, pValor);
  return erro == std::errc{} ? std::string(texto, fim) : "0";
}

template <class T>
T NumeroDoTexto(const std::string& pTexto) {
  T valor{};
  const auto [fim, erro] = std::from_chars(pTexto.data(), pTexto.data() + pTexto.size(), valor);
  // The whole text must be the number: "12x", an empty text and one out of range all give 0.
  return erro == std::errc{} && fim == pTexto.data() + pTexto.size() ? valor : T{};
}

}  // namespace

TRegistroCiclo::TRegistroCiclo(fs::path pPastaVersoesAntigas)
    : vArquivo(std::move(pPastaVersoesAntigas) / kArquivoEstadoCiclo) {}

TEstadoCiclo TRegistroCiclo::Le() const {
  std::error_code erro;
  // A link in the file's place is not followed; it reads as no state.
  if (fs::is_symlink(vArquivo, erro)) return {};
  std::map<std::string, std::string> campos;
  std::istringstream linhas(platform::ReadFileContent(vArquivo).value_or(""));
  for (std::string linha; std::getline(linhas, linha);) {
    // Only the first '=' splits the line, so a value may hold others; a repeated key keeps its
    // last value.
    const std::size_t igual = linha.find('=');
    if (igual != std::string::npos) campos[linha.substr(0, igual)] = linha.substr(igual + 1);
  }
  const std::optional<TEtapaAtualizacao> etapa = EtapaDoNome(campos["etapa"]);
  // Without a known step the other fields mean nothing, so all of them are dropped.
  if (!etapa) return {};
  return {*etapa,
          campos["produto"],
          campos["anterior"],
          campos["nova"],
          NumeroDoTexto<std::int64_t>(campos["processo"]),
          NumeroDoTexto<double>(campos["momento"])};
}

void TRegistroCiclo::Grava(const TEstadoCiclo& pEstado) const {
  platform::CreatePrivateFolder(vArquivo.parent_path());
  platform::ReplaceFileContent(
      vArquivo,
      "etapa=" + std::string(NomeEtapa(pEstado.Etapa)) + "\nproduto=" + pEstado.Produto +
          "\nanterior=" + pEstado.VersaoAnterior + "\nnova=" + pEstado.VersaoNova +
          "\nprocesso=" + std::to_string(pEstado.Processo) + "\nmomento=" + NumeroComoTexto(pEstado.Momento) + "\n",
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}
