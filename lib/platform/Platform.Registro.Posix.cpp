#include "platform/Platform.Registro.h"

#include "Platform.Registro.Chave.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Platform.Files.h"
#include "platform/Platform.SystemLog.h"

namespace platform {

namespace {

constexpr int kEsperaOcupadoMs = 10'000;

constexpr const char* kEsquema =
    "CREATE TABLE IF NOT EXISTS chaves(caminho TEXT PRIMARY KEY COLLATE NOCASE) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS valores(chave TEXT NOT NULL COLLATE NOCASE, nome TEXT NOT NULL COLLATE NOCASE,"
    " tipo INTEGER NOT NULL, dados BLOB NOT NULL, PRIMARY KEY(chave, nome)) WITHOUT ROWID;";

// The store holds scrambled secrets: its folder, the file and SQLite's "-wal" and "-shm" (made
// with the file's permissions) are for their owner and group only, never for others.
constexpr mode_t kModoPasta = 0770;
constexpr mode_t kModoArquivo = 0660;
constexpr const char* kAnexos[] = {"-wal", "-shm"};

std::filesystem::path Anexo(const std::filesystem::path& file, const char* sufixo) { return file.string() + sufixo; }

// A store readable by others is tightened when it is ours; otherwise it is said once, on standard
// error and in the system log, for its owner to mend.
void ProtegeDeOutros(const std::filesystem::path& file) {
  static std::atomic<bool> avisado{false};
  for (const std::filesystem::path& arquivo : {file, Anexo(file, kAnexos[0]), Anexo(file, kAnexos[1])}) {
    struct stat estado {};
    if (lstat(arquivo.c_str(), &estado) != 0 || !S_ISREG(estado.st_mode) || (estado.st_mode & S_IRWXO) == 0) continue;
    if (estado.st_uid == geteuid() && chmod(arquivo.c_str(), estado.st_mode & 07770) == 0) continue;
    if (avisado.exchange(true)) return;
    const std::string aviso = "O armazenamento de configurações " + arquivo.string() +
                              " pode ser lido por outros usuários e guarda senhas: retire-lhes o acesso (chmod o-rwx).";
    std::fprintf(stderr, "%s\n", aviso.c_str());
    WriteToSystemLog("veltra", aviso);
  }
}

// The store's files are never reached through a link planted in their place.
void RecusaLinks(const std::filesystem::path& file) {
  for (const std::filesystem::path& arquivo : {file, Anexo(file, kAnexos[0]), Anexo(file, kAnexos[1])}) {
    struct stat estado {};
    if (lstat(arquivo.c_str(), &estado) == 0 && S_ISLNK(estado.st_mode))
      throw RegistryError(LinkRefusedMessage(arquivo));
  }
}

// The missing folders, each made for its owner and group only.
void CriaPastas(const std::filesystem::path& pasta) {
  if (pasta.empty() || std::filesystem::exists(pasta)) return;
  CriaPastas(pasta.parent_path());
  mkdir(pasta.c_str(), kModoPasta);
}

// The file made before SQLite opens it, so it is born with our permissions, not SQLite's 0644.
void CriaArquivoProtegido(const std::filesystem::path& file) {
  const int descritor = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kModoArquivo);
  if (descritor >= 0) close(descritor);
}

// One open store file for the length of one call.
class Sessao {
 public:
  enum class Modo { Leitura, Escrita };

  // A constructor that throws runs no destructor: the store opened so far is closed here.
  Sessao(const std::filesystem::path& file, Modo modo) : vFile(file) {
    try {
      Inicia(modo);
    } catch (...) {
      sqlite3_close_v2(vDb);
      throw;
    }
  }

  ~Sessao() {
    if (vEmTransacao) sqlite3_exec(vDb, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(vDb);
  }

  Sessao(const Sessao&) = delete;
  Sessao& operator=(const Sessao&) = delete;

 private:
  void Inicia(Modo modo) {
    if (modo == Modo::Escrita) {
      if (vFile.has_parent_path()) CriaPastas(vFile.parent_path());
      RecusaLinks(vFile);
      CriaArquivoProtegido(vFile);
      Abre(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      ProtegeDeOutros(vFile);
      PassaParaRegistroAntecipado();
      Executa("PRAGMA synchronous=NORMAL");
      Executa("BEGIN IMMEDIATE");
      Executa(kEsquema);
    } else {
      RecusaLinks(vFile);
      // Readers that may not write the folder (a machine store read by a plain user) still read.
      if (!Abre(SQLITE_OPEN_READWRITE, false)) Abre(SQLITE_OPEN_READONLY);
      ProtegeDeOutros(vFile);
      Executa("BEGIN");
    }
  }

 public:
  void Confirma() {
    Executa("COMMIT");
    vEmTransacao = false;
  }

  bool TemEsquema() {
    auto consulta = Prepara("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'valores'");
    return Passo(consulta.get()) && sqlite3_column_int(consulta.get(), 0) > 0;
  }

  using Consulta = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

  Consulta Prepara(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    Verifica(sqlite3_prepare_v2(vDb, sql, -1, &stmt, nullptr));
    return Consulta(stmt, sqlite3_finalize);
  }

  // Binds texts to ?1, ?2... in order.
  template <class... Textos>
  Consulta Prepara(const char* sql, const Textos&... textos) {
    auto consulta = Prepara(sql);
    int indice = 0;
    ((Verifica(sqlite3_bind_text(consulta.get(), ++indice, std::string_view(textos).data(),
                                 static_cast<int>(std::string_view(textos).size()), SQLITE_TRANSIENT))),
     ...);
    return consulta;
  }

  // True while a row is there.
  bool Passo(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Verifica(rc);
    return false;
  }

  void Verifica(int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    throw RegistryError("O armazenamento de configurações \"" + vFile.string() +
                        "\" não pôde ser usado: " + (vDb ? sqlite3_errmsg(vDb) : sqlite3_errstr(rc)));
  }

 private:
  bool Abre(int flags, bool obrigatorio = true) {
    if (vDb) sqlite3_close_v2(vDb);
    vDb = nullptr;
    const int rc = sqlite3_open_v2(vFile.c_str(), &vDb, flags, nullptr);
    if (rc != SQLITE_OK) {
      if (!obrigatorio) return false;
      Verifica(rc);
    }
    sqlite3_busy_timeout(vDb, kEsperaOcupadoMs);
    // Each call opens and closes the store: keeping the write-ahead log between calls spares a
    // checkpoint and a file re-creation per call; the log is folded in by the automatic checkpoint.
    int sim = 1;
    sqlite3_file_control(vDb, "main", SQLITE_FCNTL_PERSIST_WAL, &sim);
    sqlite3_db_config(vDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return true;
  }

  // Processes that create the store at the same moment all read it before any has switched it to
  // the write-ahead log; SQLite then refuses the switch to all but one at once, without waiting,
  // since waiting could deadlock. The refused ones try again until the busy time is over.
  void PassaParaRegistroAntecipado() {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaOcupadoMs);
    for (;;) {
      const int rc = sqlite3_exec(vDb, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
      if (rc != SQLITE_BUSY || std::chrono::steady_clock::now() >= limite) return Verifica(rc);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void Executa(const char* sql) {
    Verifica(sqlite3_exec(vDb, sql, nullptr, nullptr, nullptr));
    if (std::string_view(sql) == "BEGIN" || std::string_view(sql) == "BEGIN IMMEDIATE") vEmTransacao = true;
  }

  std::filesystem::path vFile;
  sqlite3* vDb = nullptr;
  bool vEmTransacao = false;
};

bool ChaveExiste(Sessao& sessao, const std::string& chave) {
  if (chave.empty()) return true;
  auto consulta = sessao.Prepara("SELECT 1 FROM chaves WHERE caminho = ?1", chave);
  return sessao.Passo(consulta.get());
}

// The key and every parent that is missing.
void CriaChave(Sessao& sessao, const std::string& chave) {
  for (std::size_t fim = 0; fim != std::string::npos && !chave.empty();) {
    fim = chave.find('\\', fim + 1);
    auto consulta = sessao.Prepara("INSERT OR IGNORE INTO chaves(caminho) VALUES(?1)", chave.substr(0, fim));
    sessao.Passo(consulta.get());
  }
}

}  // namespace

RegistryStore::RegistryStore(RegistryRoot root) : vRoot(root), vFile(DefaultFile(root)) {}

RegistryStore::RegistryStore(std::filesystem::path file) : vFile(std::move(file)) {}

std::filesystem::path RegistryStore::DefaultFile(RegistryRoot root) {
  const bool maquina = root == RegistryRoot::LocalMachine;
  if (const char* pasta = std::getenv("VELTRA_REGISTRO_DIR"); pasta && *pasta)
    return std::filesystem::path(pasta) / (maquina ? "registro.db" : "registro-usuario.db");
  if (maquina) return "/var/lib/veltra/registro.db";
  std::filesystem::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = std::filesystem::path(home) / ".config";
  }
  return config / "veltra" / "registro.db";
}

bool RegistryStore::KeyExists(std::string_view key) const {
  const auto chave = NormalizaChave(key);
  if (!chave) return false;
  if (!std::filesystem::exists(vFile)) return chave->empty();
  Sessao sessao(vFile, Sessao::Modo::Leitura);
  return sessao.TemEsquema() ? ChaveExiste(sessao, *chave) : chave->empty();
}

RegistryStore::ReadResult RegistryStore::Read(std::string_view key, std::string_view name) const {
  ReadResult resultado;
  const auto chave = NormalizaChave(key);
  if (!chave) return resultado;
  if (!std::filesystem::exists(vFile)) {
    if (chave->empty()) resultado.Status = ReadStatus::ValueMissing;
    return resultado;
  }
  Sessao sessao(vFile, Sessao::Modo::Leitura);
  const bool temEsquema = sessao.TemEsquema();
  if (!(temEsquema ? ChaveExiste(sessao, *chave) : chave->empty())) return resultado;
  resultado.Status = ReadStatus::ValueMissing;
  if (!temEsquema) return resultado;
  auto consulta = sessao.Prepara("SELECT tipo, dados FROM valores WHERE chave = ?1 AND nome = ?2", *chave, name);
  if (!sessao.Passo(consulta.get())) return resultado;
  resultado.Status = ReadStatus::Found;
  resultado.Value.Type = static_cast<RegistryType>(sqlite3_column_int(consulta.get(), 0));
  const auto* dados = static_cast<const std::uint8_t*>(sqlite3_column_blob(consulta.get(), 1));
  resultado.Value.Data.assign(dados, dados + sqlite3_column_bytes(consulta.get(), 1));
  return resultado;
}

void RegistryStore::Write(std::string_view key, std::string_view name, const RegistryValue& value) {
  const auto chave = NormalizaChave(key);
  if (!chave) throw RegistryError(ChaveInvalida(key));
  Sessao sessao(vFile, Sessao::Modo::Escrita);
  CriaChave(sessao, *chave);
  auto consulta =
      sessao.Prepara("INSERT OR REPLACE INTO valores(chave, nome, tipo, dados) VALUES(?1, ?2, ?3, ?4)", *chave, name);
  sessao.Verifica(sqlite3_bind_int(consulta.get(), 3, static_cast<int>(value.Type)));
  // A zero-length blob must still be a blob, not NULL.
  static const std::uint8_t vazio = 0;
  sessao.Verifica(sqlite3_bind_blob(consulta.get(), 4, value.Data.empty() ? &vazio : value.Data.data(),
                                    static_cast<int>(value.Data.size()), SQLITE_TRANSIENT));
  sessao.Passo(consulta.get());
  sessao.Confirma();
}

void RegistryStore::CreateKey(std::string_view key) {
  const auto chave = NormalizaChave(key);
  if (!chave) throw RegistryError(ChaveInvalida(key));
  Sessao sessao(vFile, Sessao::Modo::Escrita);
  CriaChave(sessao, *chave);
  sessao.Confirma();
}

void RegistryStore::DeleteValue(std::string_view key, std::string_view name) {
  const auto chave = NormalizaChave(key);
  if (!chave) throw RegistryError(ChaveInvalida(key));
  Sessao sessao(vFile, Sessao::Modo::Escrita);
  CriaChave(sessao, *chave);
  auto consulta = sessao.Prepara("DELETE FROM valores WHERE chave = ?1 AND nome = ?2", *chave, name);
  sessao.Passo(consulta.get());
  sessao.Confirma();
}

bool RegistryStore::DeleteKey(std::string_view key) {
  const auto chave = NormalizaChave(key);
  if (!chave || chave->empty() || !std::filesystem::exists(vFile)) return false;
  Sessao sessao(vFile, Sessao::Modo::Escrita);
  if (!ChaveExiste(sessao, *chave)) return false;
  // Sub-keys sort between "<key>\" and "<key>]" (']' follows '\').
  const std::string inicio = *chave + "\\";
  const std::string fim = *chave + "]";
  auto valores =
      sessao.Prepara("DELETE FROM valores WHERE chave = ?1 OR (chave >= ?2 AND chave < ?3)", *chave, inicio, fim);
  sessao.Passo(valores.get());
  auto chaves =
      sessao.Prepara("DELETE FROM chaves WHERE caminho = ?1 OR (caminho >= ?2 AND caminho < ?3)", *chave, inicio, fim);
  sessao.Passo(chaves.get());
  sessao.Confirma();
  return true;
}

}  // namespace platform
