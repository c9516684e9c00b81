/*
 * Checks that new folders and files are closed to other accounts, that existing files are not
 * replaced, and that only plain files are opened for reading. Each test works in its own TempDir
 * and asks FileAccessOfOthers, through ExpectNobodyElseMayTouch, what the platform calls really
 * left on disk. Refusals show as a null stream, an empty path, false or a reason in words,
 * depending on the call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TempDir.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.PrivateFiles.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

// Closes the stream as well, so the caller must not use it afterwards. It must not be null, which
// the caller asserts first.
std::string ReadAll(std::FILE* stream) {
  std::string content;
  char buffer[256];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) content.append(buffer, got);
  std::fclose(stream);
  return content;
}

// Takes over the stream and closes it. ASSERT returns only from this helper, so after a null
// stream the calling test goes on to its next check.
void WriteAndClose(std::FILE* stream, const std::string& content) {
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), stream), content.size());
  EXPECT_EQ(std::fclose(stream), 0);
}

void ExpectNobodyElseMayTouch(const fs::path& path) {
  const auto others = platform::FileAccessOfOthers(path);
  ASSERT_TRUE(others.has_value()) << path;
  EXPECT_FALSE(others->Read) << path;
  EXPECT_FALSE(others->Write) << path;
}

TEST(PrivateFilesTest, FoldersAreMadeForUsAloneAndFoundFit) {
  const TempDir dir;
  const fs::path staging = dir / "preparação";
  ASSERT_TRUE(platform::CreatePrivateFolder(staging));
  EXPECT_TRUE(platform::CreatePrivateFolder(staging)) << "an existing folder is kept";
  ExpectNobodyElseMayTouch(staging);
  // An empty reason means that the folder is fit.
  EXPECT_EQ(platform::UnsafeFolderReason(staging), "");

  // The same prefix is used twice in a row, so the second call has to find another name while the
  // first folder is still there.
  const fs::path first = platform::CreateUniqueFolder(staging, "versao-");
  const fs::path second = platform::CreateUniqueFolder(staging, "versao-");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  // Searching backwards from position 0 can match only at the very front, so a result of 0 means
  // that the name starts with the prefix.
  EXPECT_EQ(platform::Utf8FromPath(first.filename()).rfind("versao-", 0), 0u) << first;
  EXPECT_TRUE(fs::is_directory(second));
  ExpectNobodyElseMayTouch(first);
  // The parent is not made on the way; without it the returned path is empty.
  EXPECT_TRUE(platform::CreateUniqueFolder(dir / "ausente", "x").empty());
}

TEST(PrivateFilesTest, WhatMakesAFolderUnfitIsSaid) {
  const TempDir dir;
  WriteWholeFile(dir / "arquivo", "x");
  struct Case {
    fs::path folder;
    std::string reason;
  };
  const Case cases[] = {
      {dir / "ausente", "não existe"},
      {dir / "arquivo", "não é uma pasta"},
      {dir / "ausente" / "dentro", "não existe"},
  };
  for (const Case& c : cases) {
    const std::string reason = platform::UnsafeFolderReason(c.folder);
    // Looks for the words inside the reason, so the text around them is free to change.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.folder << ": " << reason;
  }
  EXPECT_FALSE(platform::CreatePrivateFolder(dir / "arquivo")) << "a file is not a folder";
}

TEST(PrivateFilesTest, NewFilesAreOursAloneAndNeverReplaceOne) {
  const TempDir dir;
  fs::path created;
  // The call returns the stream and sets created to the name it chose; by the next line the stream
  // is already written and closed.
  WriteAndClose(platform::CreateUniqueFile(dir.path(), "pacote-", created), "zip");
  ASSERT_FALSE(created.empty());
  EXPECT_EQ(created.parent_path(), dir.path());
  EXPECT_EQ(platform::Utf8FromPath(created.filename()).rfind("pacote-", 0), 0u) << created;
  EXPECT_EQ(ReadWholeFile(created), "zip");
  ExpectNobodyElseMayTouch(created);

  const fs::path file = dir / "Implantação.ini";
  WriteAndClose(platform::OpenNewFile(file), "[API]");
  ExpectNobodyElseMayTouch(file);
  EXPECT_EQ(platform::OpenNewFile(file), nullptr) << "an existing file is never opened again";
  EXPECT_EQ(platform::OpenNewFile(dir.path()), nullptr) << "nor a folder";
  // The refused openings must also have left the content alone; opening with "wb" would have
  // emptied the file.
  EXPECT_EQ(ReadWholeFile(file), "[API]");
  EXPECT_EQ(platform::CreateUniqueFile(dir / "ausente", "x", created), nullptr);
}

TEST(PrivateFilesTest, OnlyAnExistingPlainFileIsOpenedForReading) {
  const TempDir dir;
  WriteWholeFile(dir / "versão.txt", "1.2.3");
  std::FILE* stream = platform::OpenRegularFile(dir / "versão.txt");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(ReadAll(stream), "1.2.3");
  EXPECT_EQ(platform::OpenRegularFile(dir / "ausente"), nullptr);
  // On POSIX a plain fopen for reading can succeed on a folder and fail only at the first read, so
  // the refusal has to come from OpenRegularFile itself.
  EXPECT_EQ(platform::OpenRegularFile(dir.path()), nullptr);
}

}  // namespace
