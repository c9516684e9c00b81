/*
 * Finds the deployment INI file and turns it into a TImplantacao, asking for the log only when
 * there is a line to write. Carrega first turns down a missing or unusable file and returns
 * defaults; otherwise it copies the settings section by section, with the update limits going
 * through LeLimite. The check of who can access the file comes last because it may clear update
 * settings already read. Problems are logged, not returned; a file that others can write also sets
 * AtualizacaoConfiavel to false.
 */
#include "foundation/Util.Implantacao.h"

#include <charconv>
#include <optional>

#include "foundation/Util.ArquivoIni.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Ini.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.Paths.h"

std::string ArquivoFinalizaEmissorPadrao() {
#ifdef _WIN32
  return "c:/pdvroot/finalizaemissor.txt";
#else
  return "/pdvroot/finalizaemissor.txt";
#endif
}

std::string SiteInternetPadrao() { return "http://example.com/"; }

std::filesystem::path ArquivoImplantacaoDoSistema() {
#ifdef _WIN32
  // Empty means there is no system-wide file, so the search stays in the program's folder.
  return {};
#else
  return "/etc/veltra/nfce/Implantacao.ini";
#endif
}

std::filesystem::path ArquivoImplantacao(const std::filesystem::path& pasta, const std::filesystem::path& doSistema) {
  const std::filesystem::path aoLado = pasta / kNomeArquivoImplantacao;
  std::error_code erro;
  // The file in pasta wins over the system one and is also the answer when neither exists, so a
  // later message names that path. With erro passed in, a failed lookup counts as not found
  // instead of throwing.
  if (std::filesystem::exists(aoLado, erro) || doSistema.empty()) return aoLado;
  return std::filesystem::exists(doSistema, erro) ? doSistema : aoLado;
}

std::filesystem::path ArquivoImplantacao(const std::filesystem::path& pasta) {
  return ArquivoImplantacao(pasta, ArquivoImplantacaoDoSistema());
}

namespace {

// The file holds the issuer's credentials, and its [ATUALIZACAO] values decide what gets installed:
// others reading it is worth a warning, others writing it makes those values worthless.
void VerificaQuemAcessa(const std::filesystem::path& arquivo, TImplantacao& t,
                        const TImplantacao::TLogSobDemanda& log) {
  const auto outros = platform::FileAccessOfOthers(arquivo);
  if (!outros) return;
  if (outros->Read) {
    log().Alerta("TImplantacao",
                 "Arquivo de implantação legível por outros usuários: " + platform::Utf8FromPath(arquivo) +
                     ". Ele guarda as credenciais do emissor; deixe-o legível só pelo dono e pelo grupo.");
  }
  if (outros->Write) {
    // Resets the whole section, so the limits read from the file return to their defaults along
    // with the addresses and keys.
    t.ATUALIZACAO = {};
    t.AtualizacaoConfiavel = false;
    log().Erro("TImplantacao",
               "Arquivo de implantação gravável por outros usuários: " + platform::Utf8FromPath(arquivo) +
                   ". Os endereços, a CA e a chave de [ATUALIZACAO] foram ignorados; nenhuma "
                   "atualização nesta execução.");
  }
}

// Oriel and the API client trust the issuer's listener and process only when their account is
// ours, the administrator's or this one: a name no account has trusts nobody more, which the log says.
void VerificaUsuarioEmissor(const std::filesystem::path& arquivo, const std::string& usuario,
                            const TImplantacao::TLogSobDemanda& log) {
  // An empty setting names nobody and needs no line. An unknown name is only logged; it stays in
  // the settings.
  if (usuario.empty() || platform::UserNamed(usuario)) return;
  log().Erro("TImplantacao", "USUARIO_EMISSOR de " + platform::Utf8FromPath(arquivo) +
                                 " não é uma conta desta máquina: \"" + usuario +
                                 "\". Só um emissor desta conta ou do administrador é confiável.");
}

// 2 to the 40th is about 1.1e12; times kMaximoExpansao it is about 1.1e18, below the 1.8e19 that
// 64 bits hold. The ull suffix is needed because a 32-bit int cannot be shifted that far.
constexpr std::uint64_t kMaximoTamanho = 1ull << 40;
constexpr std::uint64_t kMaximoEntradas = 1000000000;
// Times an archive's size (itself within kMaximoTamanho), still far from overflowing 64 bits.
constexpr std::uint64_t kMaximoExpansao = 1000000;
// One day, the ceiling for both response times.
constexpr std::uint64_t kMaximoSegundos = 86400;

// A limit of [ATUALIZACAO]: a whole number from 1 to `maximo`. Anything else would leave a bound
// off or overflow it, so it keeps the default with one ERRO line.
std::uint64_t LeLimite(const platform::IniFile& ini, const std::filesystem::path& arquivo,
                       const TImplantacao::TLogSobDemanda& log, const char* chave, std::uint64_t padrao,
                       std::uint64_t maximo) {
  const std::string texto = ini.ReadString("ATUALIZACAO", chave, "");
  // A key left out or left empty is no mistake, so nothing is logged.
  if (texto.empty()) return padrao;
  std::uint64_t valor = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  // The end check refuses "10MB", where from_chars stops after 10 without an error. A number
  // beyond 64 bits comes back as an error, and 0 falls below the minimum.
  if (erro == std::errc() && fim == texto.data() + texto.size() && valor >= 1 && valor <= maximo) return valor;
  log().Erro("TImplantacao", "Valor inválido em [ATUALIZACAO] " + std::string(chave) + " de " +
                                 platform::Utf8FromPath(arquivo) + ": \"" + texto +
                                 "\" (esperado um número inteiro de 1 a " + std::to_string(maximo) +
                                 "); mantido o padrão " + std::to_string(padrao) + ".");
  return padrao;
}

TLimitesAtualizacao LeLimites(const platform::IniFile& ini, const std::filesystem::path& arquivo,
                              const TImplantacao::TLogSobDemanda& log) {
  // The struct's own initial values are the defaults handed to LeLimite, so changing one there
  // changes both the fallback and the value named in the message.
  TLimitesAtualizacao l;
  l.TamanhoMaximoDownload =
      LeLimite(ini, arquivo, log, "TAMANHO_MAXIMO_DOWNLOAD", l.TamanhoMaximoDownload, kMaximoTamanho);
  l.TamanhoMaximoExtraido =
      LeLimite(ini, arquivo, log, "TAMANHO_MAXIMO_EXTRAIDO", l.TamanhoMaximoExtraido, kMaximoTamanho);
  l.MaximoEntradas = LeLimite(ini, arquivo, log, "MAXIMO_ENTRADAS", l.MaximoEntradas, kMaximoEntradas);
  l.ExpansaoMaxima = LeLimite(ini, arquivo, log, "EXPANSAO_MAXIMA", l.ExpansaoMaxima, kMaximoExpansao);
  l.TamanhoMaximoResposta =
      LeLimite(ini, arquivo, log, "TAMANHO_MAXIMO_RESPOSTA", l.TamanhoMaximoResposta, kMaximoTamanho);
  const auto segundos = [&](const char* chave, std::chrono::seconds padrao) {
    return std::chrono::seconds(
        LeLimite(ini, arquivo, log, chave, static_cast<std::uint64_t>(padrao.count()), kMaximoSegundos));
  };
  l.LimiteRespostaEmissor = segundos("LIMITE_RESPOSTA_EMISSOR", l.LimiteRespostaEmissor);
  l.LimiteRespostaMonitor = segundos("LIMITE_RESPOSTA_MONITOR", l.LimiteRespostaMonitor);
  return l;
}

}  // namespace

TImplantacao TImplantacao::Carrega(const std::filesystem::path& arquivo, const TLogSobDemanda& log) {
  TImplantacao t;
  const platform::IniFile ini(arquivo);
  // A file that cannot be used is taken as missing: no half-read credentials.
  std::optional<std::string> falha;
  // Existence is tested before the content, so a missing file gets its own message.
  if (!ini.Exists())
    falha = "Arquivo de implantação não encontrado: " + platform::Utf8FromPath(arquivo);
  else if (const auto problema = ProblemaDoArquivoIni(ini))
    falha = "Arquivo de implantação não pôde ser usado: " + platform::Utf8FromPath(arquivo) + ": " + *problema;
  // The account and access checks are skipped on this path, as no setting was taken from the file.
  if (falha) {
    log().Erro("TImplantacao", *falha);
    t.MONITOR.ArquivoFinalizaEmissor = ArquivoFinalizaEmissorPadrao();
    t.MONITOR.SiteInternet = SiteInternetPadrao();
    return t;
  }
  // These groups are filled by position, so the order of the reads has to follow the order of the
  // fields; swapping two text values would still compile.
  t.API = {ini.ReadString("API", "CLIENTE", ""), ini.ReadString("API", "SEGREDO", ""),
           ini.ReadString("API", "USUARIO", ""), ini.ReadString("API", "SENHA", "")};
  t.ATUALIZACAO = {ini.ReadString("ATUALIZACAO", "WSDL", ""),
                   ini.ReadString("ATUALIZACAO", "DOWNLOAD", ""),
                   ini.ReadString("ATUALIZACAO", "NAMESPACE_SERVICO", ""),
                   ini.ReadString("ATUALIZACAO", "NAMESPACE_MODELO", ""),
                   ini.ReadString("ATUALIZACAO", "CA", ""),
                   ini.ReadString("ATUALIZACAO", "CHAVE_PUBLICA", ""),
                   LeLimites(ini, arquivo, log)};
  t.BANCO = {ini.ReadString("BANCO", "USUARIO_PADRAO", ""), ini.ReadString("BANCO", "SENHA_PADRAO", "")};
  t.MONITOR.ArquivoFinalizaEmissor =
      ini.ReadString("MONITOR", "ARQUIVO_FINALIZA_EMISSOR", ArquivoFinalizaEmissorPadrao());
  // The default above serves a missing key, this line a key that reads as empty.
  if (t.MONITOR.ArquivoFinalizaEmissor.empty()) t.MONITOR.ArquivoFinalizaEmissor = ArquivoFinalizaEmissorPadrao();
  t.MONITOR.SiteInternet = ini.ReadString("MONITOR", "SITE_INTERNET", "");
  if (t.MONITOR.SiteInternet.empty()) t.MONITOR.SiteInternet = SiteInternetPadrao();
  t.MONITOR.UsuarioEmissor = ini.ReadString("MONITOR", "USUARIO_EMISSOR", "");
  VerificaUsuarioEmissor(arquivo, t.MONITOR.UsuarioEmissor, log);
  t.MONITORAMENTO = {ini.ReadString("MONITORAMENTO", "PASTA_METRICAS", ""),
                     ini.ReadString("MONITORAMENTO", "ENDERECO_METRICAS", ""),
                     ini.ReadString("MONITORAMENTO", "LOJA", "")};
  // Has to follow the reading of [ATUALIZACAO]: run earlier, its reset would be overwritten by the
  // file's values.
  VerificaQuemAcessa(arquivo, t, log);
  return t;
}

TImplantacao TImplantacao::Carrega(const std::filesystem::path& arquivo, TLogArquivo& log) {
  // The lambda holds only a reference, used during this call, so log need not live longer than
  // that.
  return Carrega(arquivo, [&log]() -> TLogArquivo& { return log; });
}
