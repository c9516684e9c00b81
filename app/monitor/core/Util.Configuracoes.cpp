/*
 * Maps TConfiguracoes to two keys of one INI section and back, with defaults filled in on reading.
 * The file name is fixed and only the folder comes from the caller.
 */
#include "Util.Configuracoes.h"

#include "foundation/Util.ArquivoIni.h"

namespace {
constexpr const char* kSecao = "CONFIG";
constexpr const char* kChaveEndereco = "ENDERECOAPI";
constexpr const char* kChaveGerarLog = "GERARLOG";
}  // namespace

TArquivoConfiguracoes::TArquivoConfiguracoes(const std::filesystem::path& pPastaAplicacao)
    : vIni(pPastaAplicacao / kArquivoConfiguracoes) {}

bool TArquivoConfiguracoes::Existe() const { return vIni.Exists(); }

std::optional<std::string> TArquivoConfiguracoes::Problema() const { return ProblemaDoArquivoIni(vIni, kSecao); }

TConfiguracoes TArquivoConfiguracoes::Le() const {
  TConfiguracoes configuracoes;
  configuracoes.EnderecoAPI = vIni.ReadString(kSecao, kChaveEndereco, kEnderecoAPIPadrao);
  // A missing key, "true" or "01" all read as off.
  configuracoes.GerarLog = vIni.ReadString(kSecao, kChaveGerarLog, "") == "1";
  return configuracoes;
}

void TArquivoConfiguracoes::Grava(const TConfiguracoes& pConfiguracoes) {
  // Stored as given, without any check of the address.
  vIni.WriteString(kSecao, kChaveEndereco, pConfiguracoes.EnderecoAPI);
  vIni.WriteString(kSecao, kChaveGerarLog, pConfiguracoes.GerarLog ? "1" : "0");
}
