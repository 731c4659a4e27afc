#include "playlog/folder_listings.h"

#include <algorithm>
#include <utility>

#include "playlog/file_system_common.h"
#include "playlog/playout_path.h"

namespace tq8 {

FolderListing::FolderListing(std::vector<std::string> names, std::optional<FileReason> refused)
    : names_(std::move(names)), refused_(std::move(refused)) {
  std::sort(names_.begin(), names_.end());
  byFold_.reserve(names_.size());
  for (size_t k = 0; k < names_.size(); ++k) byFold_.try_emplace(FoldedName(names_[k]), k);
}

bool FolderListing::Contains(std::string_view name) const {
  return std::binary_search(names_.begin(), names_.end(), name, std::less<>());
}

const std::string* FolderListing::Match(std::string_view name) const {
  const auto exact = std::lower_bound(names_.begin(), names_.end(), name, std::less<>());
  if (exact != names_.end() && *exact == name) return &*exact;
  const auto folded = byFold_.find(FoldedName(name));
  return folded == byFold_.end() ? nullptr : &names_[folded->second];
}

const FolderListing& FolderListings::List(const std::string& nativeFolder) {
  auto found = listed_.find(nativeFolder);
  if (found == listed_.end()) {
    std::optional<FileReason> refused;
    std::vector<std::string> names = file_system_detail::FolderEntries(nativeFolder, &refused);
    found = listed_.try_emplace(nativeFolder, std::move(names), std::move(refused)).first;
  }
  return found->second;
}

const FolderListing& FolderListings::ListOnce(const std::string& key, const std::function<FolderListing()>& list) {
  auto found = listed_.find(key);
  if (found == listed_.end()) found = listed_.emplace(key, list()).first;
  return found->second;
}

const std::optional<std::string>* FolderListings::Resolved(const std::string& direct) const {
  const auto found = resolved_.find(direct);
  return found == resolved_.end() ? nullptr : &found->second;
}

void FolderListings::RememberResolved(const std::string& direct, std::optional<std::string> found) {
  resolved_.insert_or_assign(direct, std::move(found));
}

}  // namespace tq8
