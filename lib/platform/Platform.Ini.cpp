/*
 * Reads and edits INI settings by loading the whole file into lines on each call, with no cache,
 * so a change made by another process is seen at the next read. Load splits the text, FindSection
 * and FindKey locate a line by its index, and ParseKeyLine takes it apart. WriteString and
 * DeleteKey touch just the lines concerned and hand the whole back to Save, so comments, blank
 * lines and order survive. Names compare without ASCII case, and the first match wins among
 * duplicates.
 */
#include "platform/Platform.Ini.h"

#include "platform/Platform.Ascii.h"
#include "platform/Platform.Files.h"

#include <optional>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// The file as lines without their ends, remembering the end style and a leading byte-order mark.
struct IniText {
  std::vector<std::string> lines;
  std::string lineEnd = "\n";
  bool bom = false;
};

std::optional<IniText> Load(const std::filesystem::path& file) {
  auto read = ReadFileContent(file);
  if (!read) return std::nullopt;
  std::string content = std::move(*read);
  IniText text;
  // The mark is cut off before splitting, since it would hide a "[" on the first line from
  // SectionName.
  if (content.starts_with(kUtf8Bom)) {
    text.bom = true;
    content.erase(0, kUtf8Bom.size());
  }
  // One CRLF anywhere makes Save end every line with CRLF, so mixed ends come out uniform.
  if (content.find("\r\n") != std::string::npos) text.lineEnd = "\r\n";
  std::size_t start = 0;
  // A final line end adds no empty line: "a\n\nb\n" gives "a", "" and "b".
  while (start < content.size()) {
    auto end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text.lines.push_back(std::move(line));
    start = end + 1;
  }
  return text;
}

// Text after the bracket is ignored: "[ Main ] x" gives "Main". A "[" without "]" is no header, so
// it stays in the body of the section above.
std::optional<std::string_view> SectionName(std::string_view line) {
  const auto trimmed = Trim(line);
  if (trimmed.size() < 2 || trimmed.front() != '[') return std::nullopt;
  const auto close = trimmed.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(trimmed.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// Splits at the first "=", so "a = b=c" gives "a" and "b=c". The views point into the given line
// and hold only while it is unchanged. Quotes are left for Unquote.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  const auto trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  const auto equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

std::string Unquote(std::string_view value) {
  // The size test keeps a lone quote from matching itself as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// Line range [begin, end) of the body of the first section with that name; begin is the header line.
struct SectionRange {
  std::size_t header;
  std::size_t end;
};

// A later section of the same name is not searched, even when the first lacks the key.
std::optional<SectionRange> FindSection(const IniText& text, std::string_view section) {
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    const auto name = SectionName(text.lines[i]);
    if (!name || !AsciiEqualsIgnoreCase(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < text.lines.size() && !SectionName(text.lines[end])) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const IniText& text, const SectionRange& range, std::string_view key) {
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const auto parsed = ParseKeyLine(text.lines[i]);
    if (parsed && AsciiEqualsIgnoreCase(parsed->key, key)) return i;
  }
  return std::nullopt;
}

void Save(const std::filesystem::path& file, const IniText& text) {
  std::string content = text.bom ? std::string(kUtf8Bom) : std::string();
  // The last line gets a line end even if the file had none.
  for (const auto& line : text.lines) content += line + text.lineEnd;
  UpdateFileContent(file, content);
}

}  // namespace

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file)) {}

bool IniFile::Exists() const {
  std::error_code error;
  return std::filesystem::is_regular_file(file_, error);
}

// A key that is there with no value gives an empty string, not the default.
std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  const auto text = Load(file_);
  if (!text) return std::string(defaultValue);
  const auto range = FindSection(*text, section);
  if (!range) return std::string(defaultValue);
  const auto line = FindKey(*text, *range, key);
  if (!line) return std::string(defaultValue);
  return Unquote(ParseKeyLine(text->lines[*line])->value);
}

bool IniFile::SectionExists(std::string_view section) const {
  const auto text = Load(file_);
  return text && FindSection(*text, section).has_value();
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  const auto text = Load(file_);
  if (!text) return false;
  const auto range = FindSection(*text, section);
  return range && FindKey(*text, *range, key).has_value();
}

// Writers take the file's lock around read, change and save, so that concurrent writers, in this
// process or another, each see the others' changes; readers need none, as a save is one rename
// (but where the folder is not ours to write, a write in place).
void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const auto lock = ExclusiveFileLock::Take(file_, true);
  auto text = Load(file_).value_or(IniText{});
  const std::string newLine = std::string(key) + "=" + std::string(value);
  if (const auto range = FindSection(text, section)) {
    if (const auto line = FindKey(text, *range, key)) {
      const auto parsed = ParseKeyLine(text.lines[*line]);
      // The key keeps its spelling in the file, while indent, blanks around "=" and old quotes go.
      // The new string is complete before the assignment replaces the text that parsed->key points
      // into.
      text.lines[*line] = std::string(parsed->key) + "=" + std::string(value);
    } else {
      // After the last non-blank line of the section, so blank separators stay between sections.
      auto insertAt = range->end;
      while (insertAt > range->header + 1 && Trim(text.lines[insertAt - 1]).empty()) --insertAt;
      // With the header at 0, a key at 1, a blank at 2 and the next header at 3, insertAt falls
      // from 3 to 2 and the new key lands before the blank.
      text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
    }
  } else {
    text.lines.push_back("[" + std::string(section) + "]");
    text.lines.push_back(newLine);
  }
  Save(file_, text);
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  // Without create, a missing file yields no lock and is not made just to delete from it.
  const auto lock = ExclusiveFileLock::Take(file_, false);
  if (!lock) return;
  auto text = Load(file_);
  if (!text) return;
  const auto range = FindSection(*text, section);
  if (!range) return;
  const auto line = FindKey(*text, *range, key);
  if (!line) return;
  text->lines.erase(text->lines.begin() + static_cast<std::ptrdiff_t>(*line));
  Save(file_, *text);
}

}  // namespace platform
