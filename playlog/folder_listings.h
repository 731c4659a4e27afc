// The folder listings of one report run, one check or one day load: each folder's entries read once
// and kept, so that a name found only without regard to letter case costs one listing per folder,
// not one per play. Made for one run (FileSystem::ForOneRun) and dropped at its end, so a later run
// sees the folders as they are then. One thread at a time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "playlog/file_error.h"

namespace tq8 {

// The entries of one folder: native names ("." and ".." left out) in byte order, and each name's
// letter-case fold (FoldedName) pointing at the first entry in byte order that has it.
class FolderListing {
 public:
  // refused: why the folder could not be listed (its names are then empty).
  explicit FolderListing(std::vector<std::string> names, std::optional<FileReason> refused = std::nullopt);

  const std::vector<std::string>& names() const { return names_; }
  const std::optional<FileReason>& refused() const { return refused_; }
  bool Contains(std::string_view name) const;
  // The entry named name, or else the one equal to it without regard to letter case (the first in
  // byte order when several are); nullptr when there is none.
  const std::string* Match(std::string_view name) const;

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, size_t> byFold_;
  std::optional<FileReason> refused_;
};

class FolderListings {
 public:
  // The listing of a native folder, read at its first use in this run; an empty listing when the
  // folder cannot be listed (refused() tells why, unless it is not there). Good for as long as this
  // object lives.
  const FolderListing& List(const std::string& nativeFolder);

  // The listing kept under key (a folder's identity rather than its path), made by list at its first
  // use in this run.
  const FolderListing& ListOnce(const std::string& key, const std::function<FolderListing()>& list);

  size_t size() const { return listed_.size(); }

  // What a look without regard to letter case found for a native path that is not there as
  // spelled (FileSystem); nullptr when it was not looked for in this run.
  const std::optional<std::string>* Resolved(const std::string& direct) const;
  void RememberResolved(const std::string& direct, std::optional<std::string> found);

 private:
  std::unordered_map<std::string, FolderListing> listed_;
  std::unordered_map<std::string, std::optional<std::string>> resolved_;
};

}  // namespace tq8
