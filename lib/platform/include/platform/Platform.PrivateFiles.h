#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

// Files and folders that only we can write, made and opened without following a link: what an
// update stages and installs must not be redirected by a link or a file planted beside it. Every
// file is closed on exec.

// Why `folder` is unfit to hold such files, or empty when it is fit: a link, not a folder, owned by
// another user than ours or root, or writable by group or others.
std::string UnsafeFolderReason(const std::filesystem::path& folder);

// Creates `folder` owner-only when it is missing (its parent must exist); true when it exists.
bool CreatePrivateFolder(const std::filesystem::path& folder);

// Makes `folder` ours alone, owner-only, when it is missing (its parent must exist). Empty when it
// is then a folder of ours; else why it cannot be used: a link, not a folder, another account's.
std::string CreateOwnFolder(const std::filesystem::path& folder);

// A new owner-only folder of a unique name starting with `prefix` inside `folder`; empty on failure.
std::filesystem::path CreateUniqueFolder(const std::filesystem::path& folder, const std::string& prefix);

// A new owner-only file of a unique name starting with `prefix` inside `folder`, open for writing;
// its path goes to `created`. Null when it cannot be made.
std::FILE* CreateUniqueFile(const std::filesystem::path& folder, const std::string& prefix,
                            std::filesystem::path& created);

// A new owner-only file at exactly `file`, open for writing; null when anything (a link too) is
// already there or it cannot be made.
std::FILE* OpenNewFile(const std::filesystem::path& file);

// An existing regular file open for reading; null when it is missing, a link or not a regular file.
std::FILE* OpenRegularFile(const std::filesystem::path& file);

}  // namespace platform
