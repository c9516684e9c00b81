/*
 * Converts text between UTF-8 and UTF-16, words system errors, builds command lines and describes
 * access for the process's own account. Each conversion asks for the size first, then fills a
 * string of that size. CommandLine widens each argument and passes it through QuotedArgument.
 * OwnerOnlyDescriptor writes the account from CurrentUserSid into an access list in text form,
 * which the system then parses.
 */
#include "Platform.Win32.h"

#include <sddl.h>

namespace platform::win32 {

std::wstring Wide(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::string SystemMessage(DWORD error) {
  // The system allocates the buffer and stores its address here, so it is freed with LocalFree
  // once copied.
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 && text ? std::wstring(text, length) : std::wstring();
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  if (message.empty()) return "erro " + std::to_string(error);
  return Utf8(message);
}

std::wstring QuotedArgument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring quoted = L"\"";
  // Held back until the next character is known: one backslash before a quote becomes 1 * 2 + 1 =
  // 3, before a letter it stays one.
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: then each is doubled and the quote escaped.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // A single one at the end becomes two, or it would escape the closing quote.
  quoted.append(backslashes * 2, L'\\');  // before the closing quote
  return quoted + L"\"";
}

std::wstring CommandLine(const std::vector<std::string>& arguments) {
  std::wstring line;
  for (const std::string& argument : arguments) {
    // Even an empty argument adds two quotes, so the line is empty only before the first.
    if (!line.empty()) line += L' ';
    line += QuotedArgument(Wide(argument));
  }
  return line;
}

std::vector<std::uint8_t> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const UniqueHandle owned(token);
  DWORD size = 0;
  // With no buffer this call fails but reports the size needed.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  const auto* bytes = static_cast<const std::uint8_t*>(sid);
  // The SID lies inside `user`, so its bytes are copied out before that buffer goes.
  return std::vector<std::uint8_t>(bytes, bytes + GetLengthSid(sid));
}

PSECURITY_DESCRIPTOR OwnerOnlyDescriptor(bool folder) {
  std::vector<std::uint8_t> user = CurrentUserSid();
  wchar_t* sid = nullptr;
  if (user.empty() || !ConvertSidToStringSidW(user.data(), &sid)) return nullptr;
  const std::wstring inherit = folder ? L"OICI" : L"";
  // P keeps out entries inherited from the parent folder; FA is full access, for the account, the
  // system (SY) and the administrators (BA). OICI passes each entry on to files and folders
  // inside.
  const std::wstring sddl = L"D:P(A;" + inherit + L";FA;;;" + std::wstring(sid) + L")(A;" + inherit + L";FA;;;SY)(A;" +
                            inherit + L";FA;;;BA)";
  LocalFree(sid);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return nullptr;
  return descriptor;
}

}  // namespace platform::win32
