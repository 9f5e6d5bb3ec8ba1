/*
 * Keeps a parsed copy of one REGEDIT4 settings file and answers reads from the values of its one
 * key. Each write takes the lock file, reloads the file, sets the value, saves only on a change
 * and adopts the reloaded document, so changes made meanwhile by other processes are kept.
 */
#include "platform/regedit_store.h"

#include "common/error.h"
#include "common/format.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/whole_file.h"

namespace zelt::platform {
namespace {

// Another process's store may be writing the same file; its read-modify-write must not
// interleave with ours, or one of the two changes is lost.
void RequireLock(const platform::FileLock& lock, const std::string& path) {
  if (!lock.Held()) Raise(Format("Impossible d'écrire le fichier de réglages '%s'", path));
}

}  // namespace

RegeditFileStore::RegeditFileStore(std::string path, std::string keyPath)
    : path_(std::move(path)), keyPath_(std::move(keyPath)) {
  bool missing = false;
  document_ = Load(missing);
  // Only a missing file takes the lock; the file is then created holding the empty key.
  if (missing) {
    const platform::FileLock lock(LockPath());
    RequireLock(lock, path_);
    document_ = Load(missing);  // another process may have created it meanwhile
    if (missing) {
      document_.Key(keyPath_);
      Save(document_);
    }
  }
}

std::string RegeditFileStore::LockPath() const {
  return path_ + ".lock";
}

RegeditDocument RegeditFileStore::Load(bool& missing) const {
  std::string text;
  const platform::FileReadResult result = platform::ReadWholeFile(path_, text);
  missing = result == platform::FileReadResult::Missing;
  // A missing file reads as an empty document; other read failures raise.
  if (missing) return {};
  if (result != platform::FileReadResult::Ok)
    Raise(Format("Impossible de lire le fichier de réglages '%s'", path_));
  return ParseRegedit(text, path_);
}

void RegeditFileStore::Save(const RegeditDocument& document) const {
  if (!platform::ReplaceFileContent(path_, FormatRegedit(document)))
    Raise(Format("Impossible d'écrire le fichier de réglages '%s'", path_));
}

const StoredValues& RegeditFileStore::Values() const {
  // An absent key reads as no values at all.
  static const StoredValues kNone;
  const RegeditKey* key = document_.FindKey(keyPath_);
  return key != nullptr ? key->values : kNone;
}

bool RegeditFileStore::Exists(std::string_view name) const {
  return Values().Find(name) != nullptr;
}

int32_t RegeditFileStore::ReadInteger(std::string_view name) const {
  return Values().ReadInteger(name);
}

double RegeditFileStore::ReadFloat(std::string_view name) const {
  return Values().ReadFloat(name);
}

std::string RegeditFileStore::ReadText(std::string_view name) const {
  return Values().ReadText(name);
}

void RegeditFileStore::Write(std::string_view name, StoredValue value) {
  // One line per value: a name or text with a line end (or a zero) cannot be kept.
  const auto breaksLine = [](std::string_view s) {
    // The explicit length keeps the zero in the set; the literal alone would stop before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
  };
  if (name.empty() || breaksLine(name) || breaksLine(value.text))
    Raise(platform::WriteFailedText(name));

  const platform::FileLock lock(LockPath());
  RequireLock(lock, path_);
  bool missing = false;
  // Reloading under the lock picks up values other processes wrote since this store last read.
  RegeditDocument document = Load(missing);
  RegeditKey& key = document.Key(keyPath_);
  const StoredValue* old = key.values.Find(name);
  // An equal value skips the save, but a missing file is always written.
  const bool unchanged = !missing && old != nullptr && *old == value;
  key.values.Set(name, std::move(value));
  if (!unchanged) Save(document);
  // The reloaded copy replaces the old one even when nothing was saved.
  document_ = std::move(document);
}

void RegeditFileStore::WriteInteger(std::string_view name, int32_t value) {
  Write(name, StoredValue::FromInteger(value));
}

void RegeditFileStore::WriteFloat(std::string_view name, double value) {
  Write(name, StoredValue::FromFloat(value));
}

void RegeditFileStore::WriteText(std::string_view name, std::string_view value) {
  Write(name, StoredValue::FromText(value));
}

std::unique_ptr<platform::SettingsStore> RegeditFileOpener::Open() const {
  const size_t slash = path_.find_last_of(platform::PathSeparator());
  // Parent folders are made first; a separator at the very start of the path leaves nothing to
  // make.
  if (slash != std::string::npos && slash > 0) platform::CreateFolders(path_.substr(0, slash));
  return std::make_unique<RegeditFileStore>(path_);
}

}  // namespace zelt::platform
