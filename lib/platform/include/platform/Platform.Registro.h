#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The two trees of settings a program can keep: the machine's and the current user's.
enum class RegistryRoot { LocalMachine, CurrentUser };

// The kinds of data a value holds; the numbers are those of the Windows registry.
enum class RegistryType : int { String = 1, ExpandString = 2, Binary = 3, DWord = 4 };

// A stored value: texts are UTF-8 bytes, a DWord is 4 bytes little-endian, binary data as given.
struct RegistryValue {
  RegistryType Type = RegistryType::Binary;
  std::vector<std::uint8_t> Data;
};

// The store itself cannot be used: a file that is not a store, a folder without permission, a
// disk error. The message names the file and the reason.
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A hierarchical key-value store with the shapes of the Windows registry. Key paths are
// backslash-separated (leading and trailing backslashes ignored); key and value names compare
// without regard to the case of a-z. Every call opens the store, does its work in one
// transaction and closes it, so several processes may use one store at once. Errors of the store
// itself raise RegistryError; a missing key or value is an answer, not an error.
class RegistryStore {
 public:
  // The system's store of the tree: on Windows the registry itself, in its 64-bit view; elsewhere
  // the file DefaultFile names.
  explicit RegistryStore(RegistryRoot root);

  // Where the system has no registry (not on Windows): a store in a file of our own.
  explicit RegistryStore(std::filesystem::path file);

  // The file that holds a tree where the system has no registry: "registro.db" for the machine
  // and "registro-usuario.db" for the user, in the folder named by VELTRA_REGISTRO_DIR when it is
  // set; otherwise /var/lib/veltra/registro.db and the user's $XDG_CONFIG_HOME/veltra (or
  // ~/.config/veltra).
  static std::filesystem::path DefaultFile(RegistryRoot root);

  const std::filesystem::path& File() const { return vFile; }

  enum class ReadStatus { KeyMissing, ValueMissing, Found };
  struct ReadResult {
    ReadStatus Status = ReadStatus::KeyMissing;
    RegistryValue Value;
  };

  bool KeyExists(std::string_view key) const;
  ReadResult Read(std::string_view key, std::string_view name) const;
  // Creates the key and its missing parents; replaces a value of the same name.
  void Write(std::string_view key, std::string_view name, const RegistryValue& value);
  void CreateKey(std::string_view key);
  // Removes the value when present; creates the key when it is missing.
  void DeleteValue(std::string_view key, std::string_view name);
  // Removes the key with its sub-keys and values; false when there was no such key.
  bool DeleteKey(std::string_view key);

 private:
  RegistryRoot vRoot = RegistryRoot::LocalMachine;
  std::filesystem::path vFile;
};

}  // namespace platform
