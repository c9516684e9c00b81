#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include "TempDir.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.PrivateFiles.h"

namespace {

// Gives `path` exactly the access list the SDDL text describes.
bool SetAccess(const std::filesystem::path& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  const bool ok = GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) &&
                  SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, dacl, nullptr) == ERROR_SUCCESS;
  LocalFree(descriptor);
  return ok;
}

// Whether the file system keeps the access list given to `path`: Wine keeps one only where it can
// store it beside the file, and otherwise makes one up from the POSIX mode.
bool KeepsAccessLists(const std::filesystem::path& path) {
  if (!SetAccess(path, L"D:P(A;;FA;;;BU)")) return false;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return false;
  void* entry = nullptr;
  const bool kept = dacl && dacl->AceCount == 1 && GetAce(dacl, 0, &entry) &&
                    IsWellKnownSid(&static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart, WinBuiltinUsersSid);
  LocalFree(descriptor);
  return kept;
}

// Everybody (WD), every user who logged on (AU) and the machine's users (BU) are the others; the
// system (SY) and the administrators (BA) are not.
TEST(OwnersWindowsTest, OthersAreWhomTheAccessListLetsInBesidesTheAdministrators) {
  const TempDir dir;
  const auto file = dir / "Implantacao.ini";
  WriteWholeFile(file, "[API]\n");
  if (!KeepsAccessLists(file)) GTEST_SKIP() << "this file system keeps no access list of its own (Wine)";
  struct Case {
    const wchar_t* sddl;
    bool read;
    bool write;
  };
  const Case cases[] = {
      {L"D:P(A;;FA;;;SY)(A;;FA;;;BA)", false, false},
      {L"D:P(A;;FR;;;WD)", true, false},
      {L"D:P(A;;FW;;;AU)", false, true},
      {L"D:P(A;;FA;;;BU)", true, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetAccess(file, c.sddl));
    const auto others = platform::FileAccessOfOthers(file);
    ASSERT_TRUE(others.has_value());
    EXPECT_EQ(others->Read, c.read) << static_cast<const void*>(c.sddl);
    EXPECT_EQ(others->Write, c.write) << static_cast<const void*>(c.sddl);
    const auto control = platform::ControlOf(file);
    ASSERT_TRUE(control.has_value());
    EXPECT_EQ(control->othersMayWrite, c.write);
  }
}

TEST(OwnersWindowsTest, AFolderOthersMayWriteIsUnfitForPrivateFiles) {
  const TempDir dir;
  const auto folder = dir / "staging";
  ASSERT_TRUE(platform::CreatePrivateFolder(folder));
  EXPECT_EQ(platform::UnsafeFolderReason(folder), "");
  if (!KeepsAccessLists(dir.path())) GTEST_SKIP() << "this file system keeps no access list of its own (Wine)";
  ASSERT_TRUE(SetAccess(folder, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;BU)"));
  EXPECT_NE(platform::UnsafeFolderReason(folder).find("pode ser alterada por outros usuários"), std::string::npos)
      << platform::UnsafeFolderReason(folder);
}

}  // namespace
