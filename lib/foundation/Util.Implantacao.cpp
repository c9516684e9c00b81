#include "foundation/Util.Implantacao.h"

#include <optional>

#include "foundation/Util.ArquivoIni.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Ini.h"
#include "platform/Platform.Owners.h"

std::string ArquivoFinalizaEmissorPadrao() {
#ifdef _WIN32
  return "c:/pdvroot/finalizaemissor.txt";
#else
  return "/pdvroot/finalizaemissor.txt";
#endif
}

std::string SiteInternetPadrao() { return "http://example.com/"; }

namespace {

// The file holds the issuer's credentials, and its [ATUALIZACAO] values decide what gets installed:
// others reading it is worth a warning, others writing it makes those values worthless.
void VerificaQuemAcessa(const std::filesystem::path& arquivo, TImplantacao& t, TLogArquivo& log) {
  const auto outros = platform::FileAccessOfOthers(arquivo);
  if (!outros) return;
  if (outros->Read) {
    log.Alerta("TImplantacao",
               "Arquivo de implantação legível por outros usuários: " + arquivo.string() +
                   ". Ele guarda as credenciais do emissor; deixe-o legível só pelo dono e pelo grupo.");
  }
  if (outros->Write) {
    t.ATUALIZACAO = {};
    t.AtualizacaoConfiavel = false;
    log.Erro("TImplantacao", "Arquivo de implantação gravável por outros usuários: " + arquivo.string() +
                                 ". Os endereços, a CA e a chave de [ATUALIZACAO] foram ignorados; nenhuma "
                                 "atualização nesta execução.");
  }
}

}  // namespace

TImplantacao TImplantacao::Carrega(const std::filesystem::path& arquivo, TLogArquivo& log) {
  TImplantacao t;
  const platform::IniFile ini(arquivo);
  // A file that cannot be used is taken as missing: no half-read credentials.
  std::optional<std::string> falha;
  if (!ini.Exists())
    falha = "Arquivo de implantação não encontrado: " + arquivo.string();
  else if (const auto problema = ProblemaDoArquivoIni(ini))
    falha = "Arquivo de implantação não pôde ser usado: " + arquivo.string() + ": " + *problema;
  if (falha) {
    log.Erro("TImplantacao", *falha);
    t.MONITOR.ArquivoFinalizaEmissor = ArquivoFinalizaEmissorPadrao();
    t.MONITOR.SiteInternet = SiteInternetPadrao();
    return t;
  }
  t.API = {ini.ReadString("API", "CLIENTE", ""), ini.ReadString("API", "SEGREDO", ""),
           ini.ReadString("API", "USUARIO", ""), ini.ReadString("API", "SENHA", "")};
  t.ATUALIZACAO = {ini.ReadString("ATUALIZACAO", "WSDL", ""),
                   ini.ReadString("ATUALIZACAO", "DOWNLOAD", ""),
                   ini.ReadString("ATUALIZACAO", "NAMESPACE_SERVICO", ""),
                   ini.ReadString("ATUALIZACAO", "NAMESPACE_MODELO", ""),
                   ini.ReadString("ATUALIZACAO", "CA", ""),
                   ini.ReadString("ATUALIZACAO", "CHAVE_PUBLICA", "")};
  t.BANCO = {ini.ReadString("BANCO", "USUARIO_PADRAO", ""), ini.ReadString("BANCO", "SENHA_PADRAO", "")};
  t.MONITOR.ArquivoFinalizaEmissor =
      ini.ReadString("MONITOR", "ARQUIVO_FINALIZA_EMISSOR", ArquivoFinalizaEmissorPadrao());
  if (t.MONITOR.ArquivoFinalizaEmissor.empty()) t.MONITOR.ArquivoFinalizaEmissor = ArquivoFinalizaEmissorPadrao();
  t.MONITOR.SiteInternet = ini.ReadString("MONITOR", "SITE_INTERNET", "");
  if (t.MONITOR.SiteInternet.empty()) t.MONITOR.SiteInternet = SiteInternetPadrao();
  t.MONITOR.UsuarioEmissor = ini.ReadString("MONITOR", "USUARIO_EMISSOR", "");
  VerificaQuemAcessa(arquivo, t, log);
  return t;
}
