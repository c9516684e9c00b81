#include "foundation/Util.Implantacao.h"

#include <optional>

#include "platform/Platform.Ini.h"
#include "platform/Platform.Paths.h"
#include "foundation/Util.ArquivoIni.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"

std::string ArquivoFinalizaEmissorPadrao() {
#ifdef _WIN32
  return "c:/pdvroot/finalizaemissor.txt";
#else
  return "/pdvroot/finalizaemissor.txt";
#endif
}

std::string SiteInternetPadrao() { return "http://example.com/"; }

TImplantacao TImplantacao::Carrega(const std::filesystem::path& arquivo) {
  TImplantacao t;
  const platform::IniFile ini(arquivo);
  // A file that cannot be used is taken as missing: no half-read credentials.
  std::optional<std::string> falha;
  if (!ini.Exists())
    falha = "Arquivo de implantação não encontrado: " + arquivo.string();
  else if (const auto problema = ProblemaDoArquivoIni(ini))
    falha = "Arquivo de implantação não pôde ser usado: " + arquivo.string() + ": " + *problema;
  if (falha) {
    LogSistema().Erro("TImplantacao", *falha);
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
  return t;
}

const TImplantacao& TImplantacao::get() {
  static const TImplantacao implantacao = Carrega(std::filesystem::path(platform::ExecutableFolder()) /
                                                  kNomeArquivoImplantacao);
  return implantacao;
}
