#include "update/Service.Recursos.h"

#include <fstream>
#include <system_error>

#include "platform/Platform.Paths.h"
#include "Recursos.Embutidos.h"

namespace {

struct TLinhaRecurso {
  const char* Nome;
  const char* Tipo;
  const char* Arquivo;
};

constexpr TLinhaRecurso kImpressoras[] = {
    {"MP2032DLL", "DLLFILE", "mp2032.dll"},          {"MP2032INI", "TEXTFILE", "mp2032.ini"},
    {"SIUSBXPDLL", "DLLFILE", "SiUSBXp.dll"},        {"CISDLL", "DLLFILE", "miniImpressorasCIS.dll"},
    {"DARUMADLL", "DLLFILE", "DarumaFrameWork.dll"}, {"ELGINDLL", "DLLFILE", "E1_Impressora01.dll"},
};

void GravaBytes(const std::filesystem::path& arquivo, const TRecursoEmbutido& recurso) {
  std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
  if (!saida) throw EFCreateError("Não foi possível criar o arquivo " + platform::Utf8FromPath(arquivo));
  saida.write(reinterpret_cast<const char*>(recurso.Dados), static_cast<std::streamsize>(recurso.Tamanho));
  saida.close();
  if (!saida) throw EFCreateError("Não foi possível gravar o arquivo " + platform::Utf8FromPath(arquivo));
}

}  // namespace

TRecursosService& TRecursosService::get() {
  static TRecursosService instancia(platform::PathFromUtf8(platform::ExecutableFolder()));
  return instancia;
}

TRecursosService::TRecursosService(std::filesystem::path pPasta) : vPasta(std::move(pPasta)) {}

void TRecursosService::ExtraiDLLsSSL() {
  // The TLS library is the system's OpenSSL here, loaded by libcurl like any shared library, so
  // there is no TLS set to carry or to write out; a Windows build carries its DLLs as resources.
}

void TRecursosService::ExtraiDLLsImpressoras() {
  // The printer libraries are embedded only when a packager supplied them; a build without them
  // writes the rows it carries.
  for (const TLinhaRecurso& linha : kImpressoras)
    if (ProcuraRecurso(linha.Nome, linha.Tipo))
      ExtraiRecurso(platform::Utf8FromPath(vPasta / linha.Arquivo), linha.Nome, linha.Tipo, false);
}

void TRecursosService::ExtraiRecurso(const std::string& pArquivo, const std::string& pNomeRecurso,
                                     const std::string& pTipoRecurso, bool pSobrescreve) {
  const std::filesystem::path arquivo(platform::PathFromUtf8(pArquivo));
  std::error_code erro;
  // A folder that cannot be made shows up as the failure to create the file below.
  std::filesystem::create_directories(arquivo.parent_path(), erro);

  const bool existe = std::filesystem::exists(arquivo, erro);
  if (existe && !pSobrescreve) return;

  const TRecursoEmbutido* recurso = ProcuraRecurso(pNomeRecurso, pTipoRecurso);
  if (!recurso) throw EResNotFound("Recurso " + pNomeRecurso + " (" + pTipoRecurso + ") não encontrado");

  if (existe) {
    // A read-only file is replaced all the same; one that cannot be deleted (in use) stays.
    std::filesystem::permissions(arquivo, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                 erro);
    if (!std::filesystem::remove(arquivo, erro) || erro) return;
  }
  GravaBytes(arquivo, *recurso);
}
