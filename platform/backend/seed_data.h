#pragma once
// The data a fresh store starts with, read from the files of assets/config/ (documented in
// assets/config/README.md). The match reads the default remote configuration and the
// heroes read the catalogue from the same files, through these loaders.
//
//   projects.json    {"Projects": ["skirmish-old", "skirmish-new", "skirmish-newest"]}
//                    the backend projects in sign-in search order; new accounts go to the last
//   title_data.json  {"diamond_per_ads": "5", ...}: the remote configuration, text values
//   catalogue.json   {"Items": [{"ItemId": ..., "ItemClass": ..., "DisplayName": ...,
//                    "Description": ..., "Tags": [...], "VirtualCurrencyPrices": {...}}]}
//
// Every loader checks what it reads with the rules the backend applies to operators, and
// fails with the file and the entry that is wrong.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/backend/protocol.h"

namespace skirmish {

struct BackendSeed {
  std::vector<std::string> projects;
  std::map<std::string, std::string> titleData;
  std::vector<CatalogueItem> catalogue;  // sorted by ItemId
};

Result<std::vector<std::string>> loadProjectsFile(const std::filesystem::path& file);
Result<std::map<std::string, std::string>> loadTitleDataFile(const std::filesystem::path& file);
Result<std::vector<CatalogueItem>> loadCatalogueFile(const std::filesystem::path& file);
// The three files of one folder.
Result<BackendSeed> loadBackendSeed(const std::filesystem::path& folder);

}  // namespace skirmish
