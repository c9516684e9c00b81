#include <windows.h>

#include <atomic>
#include <string_view>
#include <utility>

#include "ProcessoFilho.h"
#include "platform/Platform.Paths.h"

namespace {

// Handles the child receives: inheritable, closed here once it has its own copies.
class Alca {
 public:
  explicit Alca(HANDLE alca = nullptr) : alca_(alca == INVALID_HANDLE_VALUE ? nullptr : alca) {}
  ~Alca() {
    if (alca_) CloseHandle(alca_);
  }
  Alca(const Alca&) = delete;
  Alca& operator=(const Alca&) = delete;
  Alca& operator=(Alca&& outra) noexcept {
    std::swap(alca_, outra.alca_);
    return *this;
  }
  HANDLE Get() const { return alca_; }
  HANDLE Release() { return std::exchange(alca_, nullptr); }
  explicit operator bool() const { return alca_ != nullptr; }

 private:
  HANDLE alca_;
};

SECURITY_ATTRIBUTES Herdavel() { return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

HANDLE AbreParaOFilho(const std::filesystem::path& arquivo, DWORD acesso, DWORD criacao) {
  SECURITY_ATTRIBUTES herdavel = Herdavel();
  return CreateFileW(arquivo.c_str(), acesso, FILE_SHARE_READ | FILE_SHARE_WRITE, &herdavel, criacao,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// One argument as the child's C run-time splits its command line back: quoted when it holds
// blanks or quotes or is empty, backslashes doubled where a quote follows them.
std::wstring Citado(const std::wstring& argumento) {
  if (!argumento.empty() && argumento.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argumento;
  std::wstring citado = L"\"";
  std::size_t barras = 0;
  for (const wchar_t c : argumento) {
    if (c == L'\\') {
      ++barras;
      continue;
    }
    citado.append(c == L'"' ? 2 * barras + 1 : barras, L'\\');
    barras = 0;
    citado += c;
  }
  citado.append(2 * barras, L'\\');
  return citado + L"\"";
}

// A pipe of a name of its own, so that our end can be read with a time limit (an anonymous pipe
// cannot be waited on).
std::wstring NomeDeTubo() {
  static std::atomic<unsigned> contador{0};
  return L"\\\\.\\pipe\\oriel-teste-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++contador);
}

}  // namespace

// Windows has no display variables: `SemTela` changes nothing here.
ProcessoFilho::ProcessoFilho(const std::filesystem::path& executavel, const std::vector<std::string>& argumentos,
                             const OpcoesProcessoFilho& opcoes) {
  std::wstring linha = Citado(executavel.wstring());
  for (const std::string& argumento : argumentos) linha += L" " + Citado(platform::PathFromUtf8(argumento).wstring());

  // The files are opened before the child changes folder, so relative names mean the test's folder.
  Alca entrada(AbreParaOFilho(L"NUL", GENERIC_READ, OPEN_EXISTING));
  Alca tubo;
  Alca saida;
  if (opcoes.ArquivoSaida.empty()) {
    const std::wstring nome = NomeDeTubo();
    tubo =
        Alca(CreateNamedPipeW(nome.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                              PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
    if (!tubo) return;
    saida = Alca(AbreParaOFilho(nome, GENERIC_WRITE, OPEN_EXISTING));
  } else {
    saida = Alca(AbreParaOFilho(opcoes.ArquivoSaida, GENERIC_WRITE, CREATE_ALWAYS));
  }
  Alca erros(opcoes.ArquivoErros.empty() ? nullptr : AbreParaOFilho(opcoes.ArquivoErros, GENERIC_WRITE, CREATE_ALWAYS));
  const HANDLE errosDoFilho = erros ? erros.Get() : saida.Get();
  if (!entrada || !saida || !errosDoFilho) return;

  // Only these handles reach the child, whatever else of the test's is inheritable at that moment.
  HANDLE herdadas[3] = {entrada.Get(), saida.Get(), errosDoFilho};
  const DWORD quantas = erros ? 3 : 2;
  SIZE_T tamanho = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &tamanho);
  std::vector<char> area(tamanho);
  auto* atributos = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(area.data());
  if (!InitializeProcThreadAttributeList(atributos, 1, 0, &tamanho)) return;
  const bool listaFeita = UpdateProcThreadAttribute(atributos, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, herdadas,
                                                    quantas * sizeof(HANDLE), nullptr, nullptr);

  STARTUPINFOEXW inicio{};
  inicio.StartupInfo.cb = sizeof inicio;
  inicio.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  inicio.StartupInfo.hStdInput = entrada.Get();
  inicio.StartupInfo.hStdOutput = saida.Get();
  inicio.StartupInfo.hStdError = errosDoFilho;
  inicio.lpAttributeList = atributos;
  const std::wstring pasta = opcoes.PastaTrabalho.wstring();
  PROCESS_INFORMATION iniciado{};
  if (listaFeita && CreateProcessW(nullptr, linha.data(), nullptr, nullptr, TRUE,
                                   CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                                   nullptr, pasta.empty() ? nullptr : pasta.c_str(), &inicio.StartupInfo, &iniciado)) {
    CloseHandle(iniciado.hThread);
    pid_ = iniciado.dwProcessId;
    processo_ = reinterpret_cast<std::intptr_t>(iniciado.hProcess);
  }
  DeleteProcThreadAttributeList(atributos);
  if (tubo) saida_ = reinterpret_cast<std::intptr_t>(tubo.Release());
}

ProcessoFilho::~ProcessoFilho() {
  if (processo_ != kNenhum) {
    const HANDLE processo = reinterpret_cast<HANDLE>(processo_);
    if (!codigoSaida_) {
      TerminateProcess(processo, 1);
      WaitForSingleObject(processo, 10'000);
    }
    CloseHandle(processo);
  }
  if (saida_ != kNenhum) CloseHandle(reinterpret_cast<HANDLE>(saida_));
}

// An ended child's code is its exit code; there are no signals to tell apart.
std::optional<int> ProcessoFilho::EsperaTermino(std::chrono::milliseconds limite) {
  if (codigoSaida_ || processo_ == kNenhum) return codigoSaida_;
  const HANDLE processo = reinterpret_cast<HANDLE>(processo_);
  if (WaitForSingleObject(processo, static_cast<DWORD>(limite.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD codigo = 0;
  if (!GetExitCodeProcess(processo, &codigo)) return std::nullopt;
  codigoSaida_ = static_cast<int>(codigo);
  return codigoSaida_;
}

// A read is waited for until `prazo`; one still pending then is cancelled, keeping what it got.
bool ProcessoFilho::LeSaida(std::chrono::steady_clock::time_point prazo) {
  if (saida_ == kNenhum) return false;
  const HANDLE tubo = reinterpret_cast<HANDLE>(saida_);
  const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
  if (restante.count() <= 0) return false;
  Alca evento(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!evento) return false;
  OVERLAPPED leitura{};
  leitura.hEvent = evento.Get();
  char bloco[4096];
  DWORD lidos = 0;
  if (!ReadFile(tubo, bloco, sizeof bloco, nullptr, &leitura)) {
    if (GetLastError() != ERROR_IO_PENDING) return false;  // the writer closed its end
    if (WaitForSingleObject(evento.Get(), static_cast<DWORD>(restante.count())) != WAIT_OBJECT_0)
      CancelIoEx(tubo, &leitura);
  }
  if (!GetOverlappedResult(tubo, &leitura, &lidos, TRUE) || lidos == 0) return false;
  lido_.append(bloco, lidos);
  return true;
}
