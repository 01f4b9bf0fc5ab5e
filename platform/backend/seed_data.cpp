/*
 * Loads the backend's starting data from three JSON files in one folder: projects, title data and
 * catalogue. loadBackendSeed calls the three loaders in turn and stops at the first failure, so a
 * seed is returned whole or not at all. Each loader parses through readJsonFile, puts its entries
 * through the validation functions and reports a problem together with the file's path.
 */
#include "platform/backend/seed_data.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "platform/backend/validation.h"

namespace skirmish {

namespace {

Result<Json> readJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Result<Json>::failure("cannot read " + file.string());
  // The last argument turns parse exceptions off, so bad JSON comes back as a discarded value and
  // is reported like the other failures.
  Json json = Json::parse(in, nullptr, false);
  if (json.is_discarded()) return Result<Json>::failure(file.string() + " is not valid JSON");
  if (!json.is_object()) return Result<Json>::failure(file.string() + " must hold a JSON object");
  return json;
}

template <class T>
Result<T> failIn(const std::filesystem::path& file, const std::string& problem) {
  return Result<T>::failure(file.string() + ": " + problem);
}

}  // namespace

Result<std::vector<std::string>> loadProjectsFile(const std::filesystem::path& file) {
  using Out = std::vector<std::string>;
  auto json = readJsonFile(file);
  if (!json) return json.status();
  const auto it = json->find("Projects");
  if (it == json->end() || !it->is_array() || it->empty()) {
    return failIn<Out>(file, "\"Projects\" must be a non-empty list of project ids");
  }
  Out projects;
  for (const Json& p : *it) {
    if (!p.is_string()) return failIn<Out>(file, "\"Projects\" must hold texts");
    const auto id = p.get<std::string>();
    if (Status s = checkPlainId(id, "project id"); !s) return failIn<Out>(file, s.error());
    // Searches the result itself, which keeps the projects in the order of the file.
    if (std::find(projects.begin(), projects.end(), id) != projects.end()) {
      return failIn<Out>(file, "project " + id + " is listed twice");
    }
    projects.push_back(id);
  }
  return projects;
}

Result<std::map<std::string, std::string>> loadTitleDataFile(const std::filesystem::path& file) {
  using Out = std::map<std::string, std::string>;
  auto json = readJsonFile(file);
  if (!json) return json.status();
  Out data;
  for (auto it = json->begin(); it != json->end(); ++it) {
    if (!it->is_string()) return failIn<Out>(file, "the value of \"" + it.key() + "\" must be a text");
    const auto value = it->get<std::string>();
    if (Status s = checkTitleValue(it.key(), value); !s) return failIn<Out>(file, s.error());
    data[it.key()] = value;
  }
  return data;
}

Result<std::vector<CatalogueItem>> loadCatalogueFile(const std::filesystem::path& file) {
  using Out = std::vector<CatalogueItem>;
  auto json = readJsonFile(file);
  if (!json) return json.status();
  GetCatalogueReply catalogue;
  // The file has the layout of a GetCatalogueReply, an object with "Items", so the same decoder
  // serves both.
  if (Status s = fromJson(json.value(), catalogue); !s) return failIn<Out>(file, s.error());
  std::set<std::string> seen;
  for (const auto& item : catalogue.items) {
    if (Status s = checkCatalogueItem(item); !s) return failIn<Out>(file, s.error());
    // insert gives false in `second` when the id was already there.
    if (!seen.insert(item.itemId).second) {
      return failIn<Out>(file, "item " + item.itemId + " is listed twice");
    }
  }
  // The file may list items in any order, while GetCatalogueReply promises byte order by ItemId,
  // in which "10_a" comes before "2_a".
  std::sort(catalogue.items.begin(), catalogue.items.end(),
            [](const CatalogueItem& a, const CatalogueItem& b) { return a.itemId < b.itemId; });
  // A member of a local object is not moved from implicitly; without std::move the whole list
  // would be copied.
  return std::move(catalogue.items);
}

Result<BackendSeed> loadBackendSeed(const std::filesystem::path& folder) {
  auto projects = loadProjectsFile(folder / "projects.json");
  if (!projects) return projects.status();
  auto title = loadTitleDataFile(folder / "title_data.json");
  if (!title) return title.status();
  auto catalogue = loadCatalogueFile(folder / "catalogue.json");
  if (!catalogue) return catalogue.status();
  return BackendSeed{std::move(projects).value(), std::move(title).value(), std::move(catalogue).value()};
}

}  // namespace skirmish
